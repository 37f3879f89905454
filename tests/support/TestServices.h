#pragma once

namespace vesk {
class Defaults;
}

namespace vesk::test {

// Every test program starts with test texts (English) installed (see TestServices.cpp). A test
// that installed and then removed its own puts these back.
void reinstallTestServices();

// The test program's user defaults, over a file in a temporary folder, for the tests to hand in
// where the program hands its own.
Defaults &testDefaults();

} // namespace vesk::test
