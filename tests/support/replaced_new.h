// Every form of the global operator new and delete of one program, replaced
// by two functions that the including file defines before it:
//   void* Allocate(size_t size); // never null: throws std::bad_alloc instead
//   void Release(void* p);       // p may be null
// The nothrow forms answer null where Allocate throws, so every new pairs
// with a delete here. Include it in exactly one source file of a program;
// tests/CMakeLists.txt finds the files that do and keeps them out of the
// ThreadSanitizer tree, whose runtime brings its own operator new.
#pragma once

#include <cstddef>
#include <new>

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
