// Built only by the test layout.compiler_refuses_wrong_way: a console
// source that includes a screens header must not compile, because the
// console library does not see the screens layer's include root.
#include "screens/menu.h"
