// The readers of other programs' bytes, each as one function of a whole input: the corpus
// replay among the tests runs them over the seeds of tests/fuzz/corpus/<name>/, and the
// mutation loop of talvo_fuzz runs them over inputs made from those seeds.
//
// A target returns for every input. A file the program cannot read ends in the reader's own
// refusal (a problem line, a store fault, an exchange error: the clear message the operator
// sees), never in a crash, a hang or undefined behaviour; the sanitizers and the loop's time
// limit catch those, and a target aborts on anything else thrown at it or on a result that
// breaks what its callers rely on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talvo::fuzz {

struct Target {
  const char* name;  // also the corpus folder's name
  void (*run)(std::string_view input);
  // Words of the format the mutations splice in, so a random change still reaches the parts
  // of a reader behind its markup.
  std::vector<std::string> tokens;
};

const std::vector<Target>& targets();
const Target* findTarget(std::string_view name);

// A fault the target found in the reader's result: names it on stderr and aborts, so the
// loop keeps the input (and a test fails).
[[noreturn]] void fail(std::string_view what);

}  // namespace talvo::fuzz
