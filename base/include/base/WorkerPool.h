#pragma once
// Threads kept for running the parts of many small batches side by side: one Run hands out
// work(0) .. work(count - 1), the caller's thread taking its share, and returns when all are done.
// Starting threads per batch would cost more than a batch of a few short simulations does.
//
// A part goes to the same thread in every batch of the same count (part p to thread p mod the
// threads used), so that a world stepped batch after batch stays in one core's caches: handed to
// whichever thread came first, two worlds stepped together ran barely faster than one after the
// other.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

class TWorkerPool {
 public:
  // How long a thread that just worked watches for the next batch before it sleeps: batches come
  // back to back (a step of a few worlds, then their observations), and waking a sleeping thread
  // can take longer than a part.
  static constexpr std::chrono::microseconds kWatchForNextBatch{300};

  // threads: besides the caller's.
  explicit TWorkerPool(size_t threads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  // Runs every part once; an exception a part threw (the caller's own first) is thrown when all have
  // ended, the others still run. One Run at a time: a second caller waits for the first.
  void Run(size_t count, const std::function<void(size_t)>& work);

  size_t Threads() const { return FWorkers.size(); }

 private:
  struct TWorker {
    std::binary_semaphore wake{0};
    std::exception_ptr error;
    std::thread thread;
  };

  void Serve(size_t index);
  // The parts of thread `index` (0 the caller's) when `used` threads share count parts.
  void RunParts(size_t index, std::exception_ptr& error);
  static void Acquire(std::binary_semaphore& semaphore);

  std::mutex FRunMutex;  // one batch at a time
  const std::function<void(size_t)>* FWork = nullptr;
  size_t FCount = 0, FUsed = 0;
  std::atomic<size_t> FPending{0};
  std::binary_semaphore FAllDone{0};
  std::atomic<bool> FStopping{false};
  std::vector<std::unique_ptr<TWorker>> FWorkers;
};
