// Component storage: components of one size share chunks, handed out in address order, so that
// a scene's components of one type mostly lie side by side and a per-frame pass over them reads
// memory in sequence instead of hopping between objects, names and transforms.
//
// One size class per 16 bytes up to kLargest; larger components come from the general heap.
// Each chunk is aligned to its own size, so a slot finds its chunk by masking its address; a
// chunk whose last slot is freed goes back to the heap. A mutex per size class makes this safe
// for games on different threads (two Game instances share nothing else).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "platform/engine/component.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A free slot is poisoned, so a use after destruction is still caught; the free-list link
// stored in it is unpoisoned only while it is read or written.
#define GV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GV_POISON(p, n) ((void)(p), (void)(n))
#define GV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace gv {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
// The chunk's header takes the first cache line; slots start on the next.
constexpr std::size_t kHeaderBytes = 64;

struct FreeSlot {
  FreeSlot* next;
};

struct Chunk {
  Chunk* prev;  // in its class's list of chunks with a free slot
  Chunk* next;
  FreeSlot* free;
  std::uint32_t live;
  std::uint32_t bumped;  // slots handed out from the untouched end so far
  std::uint32_t capacity;
  std::uint32_t slot_bytes;
  bool open;  // in the list
};
static_assert(sizeof(Chunk) <= kHeaderBytes);

struct SizeClass {
  std::mutex mutex;
  Chunk* open = nullptr;  // chunks with a free slot, the newest first
};

SizeClass& size_class(std::size_t index) {
  // Never destroyed: components held by static objects may be freed during exit.
  static SizeClass* const classes = new SizeClass[kClasses];
  return classes[index];
}

char* slots(Chunk* c) { return reinterpret_cast<char*>(c) + kHeaderBytes; }

void link(SizeClass& sc, Chunk* c) {
  c->prev = nullptr;
  c->next = sc.open;
  if (sc.open) sc.open->prev = c;
  sc.open = c;
  c->open = true;
}

void unlink(SizeClass& sc, Chunk* c) {
  (c->prev ? c->prev->next : sc.open) = c->next;
  if (c->next) c->next->prev = c->prev;
  c->open = false;
}

Chunk* new_chunk(std::size_t slot_bytes) {
  auto* c = static_cast<Chunk*>(::operator new (kChunkBytes, std::align_val_t{kChunkBytes}));
  c->free = nullptr;
  c->live = 0;
  c->bumped = 0;
  c->slot_bytes = static_cast<std::uint32_t>(slot_bytes);
  c->capacity = static_cast<std::uint32_t>((kChunkBytes - kHeaderBytes) / slot_bytes);
  GV_POISON(slots(c), kChunkBytes - kHeaderBytes);
  return c;
}

void* take(std::size_t index) {
  const std::size_t slot_bytes = (index + 1) * kGrain;
  SizeClass& sc = size_class(index);
  std::lock_guard lock(sc.mutex);
  if (!sc.open) link(sc, new_chunk(slot_bytes));
  Chunk* c = sc.open;
  void* p;
  if (FreeSlot* f = c->free) {
    GV_UNPOISON(f, sizeof(FreeSlot));
    c->free = f->next;
    p = f;
  } else {
    p = slots(c) + std::size_t{c->bumped++} * slot_bytes;
  }
  if (++c->live == c->capacity) unlink(sc, c);
  GV_UNPOISON(p, slot_bytes);
  return p;
}

void give_back(void* p, std::size_t index) {
  SizeClass& sc = size_class(index);
  auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(kChunkBytes - 1));
  std::lock_guard lock(sc.mutex);
  if (--c->live == 0) {
    // An empty chunk goes back to the heap, unless it is the class's last one with room: that
    // one starts over from its first slot, so a scene made after the last has gone lies in order.
    if (c->open) unlink(sc, c);
    if (sc.open) {
      GV_UNPOISON(slots(c), kChunkBytes - kHeaderBytes);
      ::operator delete (c, std::align_val_t{kChunkBytes});
    } else {
      c->free = nullptr;
      c->bumped = 0;
      GV_POISON(slots(c), kChunkBytes - kHeaderBytes);
      link(sc, c);
    }
    return;
  }
  auto* f = static_cast<FreeSlot*>(p);
  f->next = c->free;
  c->free = f;
  GV_POISON(p, c->slot_bytes);
  if (!c->open) link(sc, c);
}

// Size class of an allocation, or kClasses for the general heap.
std::size_t class_of(std::size_t size) { return size > kLargest || size == 0 ? kClasses : (size - 1) / kGrain; }

}  // namespace

void* Component::operator new(std::size_t size) {
  const std::size_t index = class_of(size);
  return index == kClasses ? ::operator new(size) : take(index);
}

void Component::operator delete(void* p, std::size_t size) {
  if (!p) return;
  const std::size_t index = class_of(size);
  // Unsized on purpose: compilers without sized deallocation (clang before 19) lack the other.
  if (index == kClasses)
    ::operator delete(p);
  else
    give_back(p, index);
}

// Over-aligned components skip the pool: its slots are only 16-byte aligned.
void* Component::operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void Component::operator delete(void* p, std::size_t, std::align_val_t align) { ::operator delete(p, align); }

}  // namespace gv
