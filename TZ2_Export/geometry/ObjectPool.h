// ObjectPool: storage for many objects of one type that come and go, such as the faces and
// vertices of a progressive mesh. Slots are taken from blocks of 1024 and a destroyed object's
// slot is reused, so filling a mesh or building its history allocates one block per thousand
// objects instead of one allocation per object.
//
// Ownership: the pool owns the blocks, the caller owns the objects: every object made by New is
// destroyed by Delete before Release (or the pool's destruction) frees the blocks.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

template <typename T>
class ObjectPool {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  ~ObjectPool() { Release(); }

  template <typename... Args>
  T* New(Args&&... args) {
    void* slot = nullptr;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (blocks_.empty() || used_ == kBlock) {
        blocks_.push_back(static_cast<Slot*>(::operator new(sizeof(Slot) * kBlock)));
        used_ = 0;
      }
      slot = &blocks_.back()[used_++];
    }
    return new (slot) T(std::forward<Args>(args)...);
  }

  void Delete(T* object) {
    object->~T();
    free_.push_back(object);
  }

  // Frees the blocks; every object must have been deleted.
  void Release() {
    for (Slot* b : blocks_) ::operator delete(b);
    blocks_.clear();
    std::vector<void*>().swap(free_);
    used_ = 0;
  }

 private:
  struct alignas(T) Slot {
    unsigned char bytes[sizeof(T)];
  };
  static constexpr std::size_t kBlock = 1024;
  std::vector<Slot*> blocks_;
  std::vector<void*> free_;
  std::size_t used_ = 0;
};
