#pragma once

namespace vesk::test {

// Every test program starts with test texts (English) and test user defaults installed (see
// TestServices.cpp). A test that installed and then removed its own puts these back.
void reinstallTestServices();

} // namespace vesk::test
