// A function of a library loaded on first use, found by its name.
#pragma once
#include <dlfcn.h>

namespace plat {

template <class F>
bool dl_find(void* lib, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

}
