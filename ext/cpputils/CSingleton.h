// The one published instance of an extension-library class: its constructor
// publishes it, its destructor withdraws it; a second instance alive at the
// same time is a programming error.
#pragma once

#include "tbx/core/assert.h"

namespace cpputils {

template <class T>
class CSingleton {
 public:
  static T* getSingleton() { return sInstance; }

 protected:
  CSingleton() {
    TBX_ASSERT_MSG(sInstance == nullptr, "0 == Singleton");
    if (!sInstance) sInstance = static_cast<T*>(this);
  }
  ~CSingleton() {
    if (sInstance == static_cast<T*>(this)) sInstance = nullptr;
  }
  CSingleton(const CSingleton&) = delete;
  CSingleton& operator=(const CSingleton&) = delete;

 private:
  static inline T* sInstance = nullptr;
};

}  // namespace cpputils
