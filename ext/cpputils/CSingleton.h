// The one published instance of an extension-library class: its constructor
// publishes it, its destructor withdraws it; a second instance alive at the
// same time is a programming error.
#pragma once

#include "tbx/core/assert.h"

namespace cpputils {

template <class T>
class CSingleton {
 public:
  static T* getSingleton() { return static_cast<T*>(sInstance); }

 protected:
  // The base is kept, not yet a T: while this constructor (or the
  // destructor) runs the object is no T, and a cast to one would be wrong.
  CSingleton() {
    TBX_ASSERT_MSG(sInstance == nullptr, "0 == Singleton");
    if (!sInstance) sInstance = this;
  }
  ~CSingleton() {
    if (sInstance == this) sInstance = nullptr;
  }
  CSingleton(const CSingleton&) = delete;
  CSingleton& operator=(const CSingleton&) = delete;

 private:
  static inline CSingleton* sInstance = nullptr;
};

}  // namespace cpputils
