// Smart pointer over tbx::RefCounted objects: adds a reference while it holds
// the object and releases it when it lets go.
#pragma once

#include <utility>

#include "tbx/core/assert.h"
#include "tbx/refCounted.h"

namespace tbx {

template <class T>
class intrusive_ptr {
 public:
  using element_type = T;

  intrusive_ptr() = default;

  intrusive_ptr(T* p, bool addRef = true) : px(p) {  // NOLINT: implicit on purpose
    if (px && addRef) px->AddRef();
  }

  intrusive_ptr(const intrusive_ptr& other) : px(other.px) {
    if (px) px->AddRef();
  }

  template <class U>
  intrusive_ptr(const intrusive_ptr<U>& other) : px(other.get()) {  // NOLINT
    if (px) px->AddRef();
  }

  intrusive_ptr(intrusive_ptr&& other) noexcept : px(other.px) { other.px = nullptr; }

  ~intrusive_ptr() {
    if (px) px->Release();
  }

  // The temporary takes the new reference first and drops the old one last,
  // so assigning a pointer to itself is safe.
  intrusive_ptr& operator=(const intrusive_ptr& other) {
    intrusive_ptr(other).swap(*this);
    return *this;
  }

  intrusive_ptr& operator=(intrusive_ptr&& other) noexcept {
    intrusive_ptr(std::move(other)).swap(*this);
    return *this;
  }

  template <class U>
  intrusive_ptr& operator=(const intrusive_ptr<U>& other) {
    intrusive_ptr(other).swap(*this);
    return *this;
  }

  intrusive_ptr& operator=(T* p) {
    intrusive_ptr(p).swap(*this);
    return *this;
  }

  void reset() { intrusive_ptr().swap(*this); }

  void swap(intrusive_ptr& other) noexcept { std::swap(px, other.px); }

  T* get() const { return px; }

  explicit operator bool() const { return px != nullptr; }

  T* operator->() const {
    TBX_ASSERT(px != 0);
    return px;
  }

  T& operator*() const {
    TBX_ASSERT(px != 0);
    return *px;
  }

 private:
  T* px = nullptr;
};

}  // namespace tbx
