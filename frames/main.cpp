// The entry point of kalvane.
#include <exception>
#include <new>

#include "diagnostics/diagnostics.h"
#include "frames/framerun.h"

int main(int argc, char** argv) {
  // An exception that nothing catches would end the program without its exit
  // handlers; it goes through the fatal path instead, so "$.POV" is kept.
  try {
    RunKalvane(argc, argv);
  } catch (const std::bad_alloc&) {
    ReportError("Not enough memory");
  } catch (const std::exception& error) {
    ReportError("Internal error: %s", error.what());
  }
}
