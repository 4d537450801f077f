// Text answers from outside bytes: an accepted text is a piece of the
// answer, trimmed unless quoted, holds no comma unless quoted, and is
// well-formed UTF-8 when the answer is.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/answer_parser.h"
#include "text/utf8.h"

namespace {

bool wellFormed(std::string_view text) {
  while (!text.empty()) {
    const vornek::TextCharacter c = vornek::frontCharacter(text);
    if (!c.valid) return false;
    text.remove_prefix(c.bytes.size());
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const vornek::TextAnswer answer = vornek::parseTextAnswer(typed);
  if (answer.verdict != vornek::AnswerVerdict::kAccepted) {
    if (!answer.text.empty()) std::abort();
    return 0;
  }
  if (typed.find(answer.text) == std::string::npos) std::abort();
  // Trimming and cutting never split a UTF-8 character.
  if (wellFormed(typed) && !wellFormed(answer.text)) std::abort();
  const bool quoted = typed.find_first_not_of(' ') != std::string::npos &&
                      typed[typed.find_first_not_of(' ')] == '"';
  if (!quoted) {
    if (answer.text.find(',') != std::string::npos) std::abort();
    if (!answer.text.empty() &&
        (answer.text.front() == ' ' || answer.text.back() == ' ')) {
      std::abort();
    }
  } else if (answer.text.find('"') != std::string::npos) {
    std::abort();
  }
  return 0;
}
