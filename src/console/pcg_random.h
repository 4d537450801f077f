#ifndef VORNEK_CONSOLE_PCG_RANDOM_H_
#define VORNEK_CONSOLE_PCG_RANDOM_H_

#include <cstdint>

#include "console/random_source.h"

namespace vornek {

/// The fraction below 1 that 32 random bits make: their top 24 bits, which
/// a float holds exactly.
float fractionOfBits(std::uint32_t bits);

/// Random fractions from PCG32 (the XSH RR output of M. E. O'Neill's
/// permuted congruential generator): tiny, fast to seed, well tested.
class PcgRandom final : public RandomSource {
 public:
  /// A new sequence from the whole clock reading.
  void seed(TimeOfDay time) override;
  /// 24 random bits as a fraction below 1.
  float nextRandom() override;
  /// The next 32 random bits.
  std::uint32_t nextBits();

 private:
  std::uint64_t state_ = 0x853c49e6748fea9bULL;
  std::uint64_t increment_ = 0xda3e39cb94b95bdbULL;
};

}  // namespace vornek

#endif  // VORNEK_CONSOLE_PCG_RANDOM_H_
