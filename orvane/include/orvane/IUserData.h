// Data the editor and the extensions attach to engine objects (scene nodes,
// materials): an interface whose records keep their own count and decide in
// drop when they go, held through boost::intrusive_ptr.
#pragma once

namespace orvane {

class IUserData {
 public:
  IUserData() = default;
  IUserData(const IUserData&) = default;
  IUserData& operator=(const IUserData&) = default;
  virtual ~IUserData() = default;
  virtual void grab() = 0;
  // Deletes the record when its count reaches zero.
  virtual void drop() = 0;
};

inline void intrusive_ptr_add_ref(IUserData* data) { data->grab(); }
inline void intrusive_ptr_release(IUserData* data) { data->drop(); }

}  // namespace orvane
