// Descriptors 0, 1 and 2 closed when the program starts: the first files it
// opens (its signal pipe, the settings file) would take their numbers, and
// reading the keyboard or writing the screen would then reach those files.
#pragma once

namespace balanzo {

// Opens /dev/null, for reading only, onto each of descriptors 0 to 2 that is
// closed. Reading it meets the end at once, so a closed input is an input
// that has ended; writing it fails (EBADF) as writing a closed descriptor
// does, so a closed screen is one that takes nothing. To be called before
// the program opens anything.
void coverClosedStandardDescriptors() noexcept;

}  // namespace balanzo
