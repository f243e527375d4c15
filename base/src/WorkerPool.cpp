/*
 * Splits each batch by a fixed stride, without a queue. Run fills the shared batch fields, wakes
 * the threads it needs, does its own share and waits for FAllDone, which the last thread to finish
 * releases.
 */
#include "base/WorkerPool.h"

TWorkerPool::TWorkerPool(size_t threads) {
  for (size_t i = 0; i < threads; ++i) FWorkers.push_back(std::make_unique<TWorker>());
  // Started only once FWorkers is complete, because Serve reads the vector, which push_back may
  // still move. Index 0 is left for the caller.
  for (size_t i = 0; i < threads; ++i) FWorkers[i]->thread = std::thread([this, i] { Serve(i + 1); });
}

TWorkerPool::~TWorkerPool() {
  FStopping = true;
  for (auto& worker : FWorkers) worker->wake.release();
  for (auto& worker : FWorkers) worker->thread.join();
}

void TWorkerPool::Acquire(std::binary_semaphore& semaphore) {
  const auto until = std::chrono::steady_clock::now() + kWatchForNextBatch;
  while (std::chrono::steady_clock::now() < until) {
    if (semaphore.try_acquire()) return;
    std::this_thread::yield();
  }
  semaphore.acquire();
}

void TWorkerPool::RunParts(size_t index, std::exception_ptr& error) {
  // With 9 parts and 4 threads, index 0 runs parts 0, 4 and 8, and index 1 runs 1 and 5.
  for (size_t part = index; part < FCount; part += FUsed) {
    try {
      (*FWork)(part);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
}

void TWorkerPool::Serve(size_t index) {
  TWorker& self = *FWorkers[index - 1];
  for (;;) {
    Acquire(self.wake);
    if (FStopping) return;
    RunParts(index, self.error);
    // fetch_sub returns the count before subtracting, so 1 marks the last thread.
    if (FPending.fetch_sub(1, std::memory_order_acq_rel) == 1) FAllDone.release();
  }
}

void TWorkerPool::Run(size_t count, const std::function<void(size_t)>& work) {
  if (count == 0) return;
  const std::lock_guard<std::mutex> one(FRunMutex);
  FWork = &work;
  FCount = count;
  FUsed = std::min(count, FWorkers.size() + 1);
  FPending.store(FUsed - 1, std::memory_order_relaxed);
  for (size_t i = 1; i < FUsed; ++i) FWorkers[i - 1]->wake.release();  // the semaphores order the fields above
  std::exception_ptr error;
  RunParts(0, error);
  // With one thread used nobody releases FAllDone, and waiting would never end.
  if (FUsed > 1) Acquire(FAllDone);
  for (size_t i = 1; i < FUsed; ++i) {
    if (!error) error = FWorkers[i - 1]->error;
    FWorkers[i - 1]->error = nullptr;
  }
  FWork = nullptr;
  if (error) std::rethrow_exception(error);
}
