/*
 * Stores valgrind's answer during dynamic initialisation; marks reached before that read false.
 */
#include "common/declassify.h"

#if defined(VESK_HAVE_MEMCHECK_H)
namespace vesk::ct {
namespace {
bool running_on_valgrind() noexcept { return RUNNING_ON_VALGRIND != 0; }
}  // namespace
const bool g_under_valgrind = running_on_valgrind();
}  // namespace vesk::ct
#endif
