#pragma once
// The sensors' noise as a counter-based stream: every deviate is a pure function of the world's
// seed, the sensor's key (robot name + "/" + sensor name), the sample's index, the value's index and
// the stream (white noise or bias), so that a reading does not depend on how many deviates were
// drawn before it: not on the other sensors, the frame rate, nor the order sensors are sampled in.
// The deviates are made here from a hash (SplitMix64's mixing of FNV-1a's hash of the key with the
// numbers) and Box-Muller, not by std::normal_distribution, whose output differs between standard
// libraries.
#include <cstdint>
#include <string_view>
#include <vector>

#include "world/SensorDescription.h"

namespace vxsense {

enum class TNoiseStream : std::uint64_t { kWhite = 1, kBias = 2 };

// FNV-1a, 64 bits.
std::uint64_t KeyHash(std::string_view key);
// SplitMix64's finaliser: every bit of x reaches every bit of the result.
std::uint64_t Mix(std::uint64_t x);
// A uniform deviate in (0, 1), never 0 or 1, with 53 random bits.
double UnitInterval(std::uint64_t bits);
// The deviate of a chain mixed up to the sample's hash, for value i of that stream.
double NormalDeviate(std::uint64_t sampleHash, std::uint64_t value, TNoiseStream stream);
// A standard normal deviate (mean 0, standard deviation 1): the chain Mix(seed), then each of keyHash,
// sample, value and stream XORed in and mixed in turn, gives the bits of Box-Muller's two uniforms.
double NormalDeviate(std::uint64_t seed, std::uint64_t keyHash, std::int64_t sample, std::uint64_t value,
                     TNoiseStream stream);

// One sensor's noise: its biases (drawn once per run and value) and its white noise, then rounding.
// The hash's chain up to the sample's index is shared by all of a sample's values: a lidar's scan
// mixes it once, not once a beam.
class TSensorNoiseStream {
 public:
  TSensorNoiseStream(std::uint64_t seed, std::string_view key, const TSensorNoise& noise, size_t valueCount);

  // Whether values pass unchanged (no bias, no white noise, no rounding).
  bool IsSilent() const { return FNoise.stdDev == 0 && FNoise.biasStdDev == 0 && FNoise.resolution == 0; }
  // What AddNoise needs of sample k.
  std::uint64_t SampleHash(std::int64_t k) const { return Mix(FSensorHash ^ std::uint64_t(k)); }
  // value plus value i's bias and the sample's white noise, unrounded.
  double AddNoise(double value, std::uint64_t sampleHash, size_t i) const;
  // value rounded to the nearest multiple of the resolution (unchanged without one).
  double Quantise(double value) const;
  // The same with the bias of value bias and the white noise of value white (a camera's channel
  // and byte).
  double AddNoise(double value, std::uint64_t sampleHash, size_t bias, std::uint64_t white) const;
  // AddNoise, then Quantise.
  double Apply(double value, std::uint64_t sampleHash, size_t i) const {
    return Quantise(AddNoise(value, sampleHash, i));
  }

 private:
  std::uint64_t FSensorHash;  // the chain mixed up to the key
  TSensorNoise FNoise;
  std::vector<double> FBiases;  // one per value, in the value's units
};

}  // namespace vxsense
