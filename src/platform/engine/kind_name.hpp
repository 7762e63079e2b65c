#pragma once
// The class name of a component kind: what the registry files it under, what scene files write
// and what messages name. A class sets `class_name` where it must be spelt otherwise (an engine
// part kept apart from its scene name); else it is the class's own name, without namespaces.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace gv {

template <class T>
std::string kind_name() {
  if constexpr (requires { T::class_name; }) {
    return T::class_name;
  } else {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> n(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string s = status == 0 && n ? n.get() : typeid(T).name();
    if (const auto last = s.rfind("::"); last != std::string::npos) s.erase(0, last + 2);
    return s;
  }
}

}  // namespace gv
