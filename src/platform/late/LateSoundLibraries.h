#pragma once
// For the stand-ins of the late-loaded sound libraries only.
namespace tova::late {

// The library function `name`, loading the libraries if need be. Ends the
// program with a message when there is none.
void* soundSymbol(const char* name);

}  // namespace tova::late
