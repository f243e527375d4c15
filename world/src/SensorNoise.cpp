/*
 * Turns a seed, a sensor's key and counters into repeatable noise. The constructor folds seed and
 * key into one hash and draws the biases; each sample's hash extends it, and AddNoise derives a
 * white deviate from that before Quantise rounds. Nothing changes after construction, so calls may
 * come in any order.
 */
#include "SensorNoise.h"

#include <cmath>
#include <numbers>

namespace vxsense {

std::uint64_t KeyHash(std::string_view key) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : key) {
    // Whether plain char is signed depends on the platform; without the cast, bytes above 127
    // could hash differently.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// The shift leaves 53 bits, and the added half makes the smallest result 2^-54, so the logarithm
// in NormalDeviate stays finite.
double UnitInterval(std::uint64_t bits) { return (double(bits >> 11) + 0.5) * 0x1.0p-53; }

double NormalDeviate(std::uint64_t sampleHash, std::uint64_t value, TNoiseStream stream) {
  const std::uint64_t h = Mix(Mix(sampleHash ^ value) ^ std::uint64_t(stream));
  // XORing 1 and 2 gives two different uniforms from one hash. Only the cosine deviate is used, so
  // no spare has to be kept between calls.
  const double u1 = UnitInterval(Mix(h ^ 1)), u2 = UnitInterval(Mix(h ^ 2));
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

double NormalDeviate(std::uint64_t seed, std::uint64_t keyHash, std::int64_t sample, std::uint64_t value,
                     TNoiseStream stream) {
  // Each number goes in through its own round of mixing, so that (k, i) and (i, k) differ.
  return NormalDeviate(Mix(Mix(Mix(seed) ^ keyHash) ^ std::uint64_t(sample)), value, stream);
}

TSensorNoiseStream::TSensorNoiseStream(std::uint64_t seed, std::string_view key, const TSensorNoise& noise,
                                       size_t valueCount)
    : FSensorHash(Mix(Mix(seed) ^ KeyHash(key))), FNoise(noise), FBiases(valueCount, 0.0) {
  if (noise.biasStdDev != 0)
    for (size_t i = 0; i < valueCount; ++i)
      FBiases[i] = noise.biasStdDev * NormalDeviate(SampleHash(0), i, TNoiseStream::kBias);
}

double TSensorNoiseStream::AddNoise(double value, std::uint64_t sampleHash, size_t i) const {
  return AddNoise(value, sampleHash, i, i);
}

double TSensorNoiseStream::AddNoise(double value, std::uint64_t sampleHash, size_t bias, std::uint64_t white) const {
  value += FBiases[bias];
  if (FNoise.stdDev != 0) value += FNoise.stdDev * NormalDeviate(sampleHash, white, TNoiseStream::kWhite);
  return value;
}

double TSensorNoiseStream::Quantise(double value) const {
  // With a resolution of 0.25, 1.1 becomes 4.4 steps, rounds to 4 and returns 1.0.
  return FNoise.resolution > 0 ? std::round(value / FNoise.resolution) * FNoise.resolution : value;
}

}  // namespace vxsense
