// The one piece of std::string that the C++ library keeps for itself from
// GCC 14 on: the cold part of replace (assign calls it), declared extern
// even in C++20. The Linux programs load no C++ library
// (platform/posix/posix_cxx.cpp), so it is instantiated here.
#include <string>

#if defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE >= 14
template void std::string::_M_replace_cold(char*, size_type, const char*, size_type, size_type);
#endif
