// The pool runs every part of a batch once, side by side, and hands back what a part threw.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/WorkerPool.h"

namespace {

TEST(WorkerPool, RunsEachPartOnceOverManyBatches) {
  TWorkerPool pool(3);
  for (size_t count : {0u, 1u, 2u, 4u, 9u}) {
    for (int batch = 0; batch < 200; ++batch) {
      std::vector<std::atomic<int>> runs(count);
      pool.Run(count, [&](size_t part) { ++runs[part]; });
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << "part " << i << " of " << count;
    }
  }
}

TEST(WorkerPool, PartsRunOnSeveralThreadsAtOnce) {
  TWorkerPool pool(3);
  std::atomic<int> waiting{0};
  std::set<std::thread::id> threads;
  std::mutex mutex;
  // Each part waits until all four have begun: only four threads at once get past it.
  pool.Run(4, [&](size_t) {
    ++waiting;
    while (waiting < 4) std::this_thread::yield();
    const std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
  });
  EXPECT_EQ(threads.size(), 4u);
  EXPECT_TRUE(threads.contains(std::this_thread::get_id())) << "the caller takes its share";
}

TEST(WorkerPool, AFailingPartIsThrownOnceTheOthersHaveRun) {
  TWorkerPool pool(2);
  std::atomic<int> done{0};
  EXPECT_THROW(pool.Run(6,
                        [&](size_t part) {
                          if (part == 2) throw std::runtime_error("part 2");
                          ++done;
                        }),
               std::runtime_error);
  EXPECT_EQ(done, 5);
  pool.Run(3, [&](size_t) { ++done; });  // the pool goes on working
  EXPECT_EQ(done, 8);
}

}  // namespace
