// The stand-in for the system's HTTP stack that every fuzzer links.
#pragma once

#include <string>
#include <vector>

#include "platform/http.h"

namespace lv::fuzz {

struct FakeHttp {
  HttpOutcome outcome = HttpOutcome::Failed;  // what every request gets
  std::string body;                           // the body of an Ok answer
  std::vector<std::wstring> requested;        // the addresses asked for, in order
};

void SetFakeHttp(const FakeHttp& state);
FakeHttp GetFakeHttp();

}  // namespace lv::fuzz
