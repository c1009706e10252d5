/*
 * Tests the shared worker pool and runTasksInOrder. The pool's worker count only grows and is
 * capped at kMaxWorkers. Results come back in submission order whatever the completion order, and
 * the caller can run the first task itself. A failure is rethrown only after every task has
 * finished. The pool is one instance shared by all tests, so each test starts from the worker
 * count the earlier ones left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>

#include "pipeline/OrderedTasks.h"
#include "pipeline/TaskThreadPool.h"

namespace {

// SleepyTask is declared first because the Task alias names it before its definition.
struct SleepyTask;
using Task = VXTask<std::string, SleepyTask>;

// Finishes after a random delay, so completion order differs from submission order.
struct SleepyTask : Task {
  SleepyTask(int id, int delayMicros, bool fail) : m_Id(id), m_Delay(delayMicros), m_Fail(fail) {}
  std::string run() override {
    std::this_thread::sleep_for(std::chrono::microseconds(m_Delay));
    // A failing task throws instead of returning its row, with its id in the message.
    if (m_Fail) throw std::runtime_error("task " + std::to_string(m_Id));
    return "row " + std::to_string(m_Id) + "\n";
  }
  int m_Id, m_Delay;
  bool m_Fail;
};

// Requests for zero, one or fewer workers than present leave the count unchanged; only a larger
// request adds workers.
TEST(TaskThreadPoolTest, OnlyGrows) {
  auto& pool = TaskThreadPool::instance();
  EXPECT_GE(pool.workerCount(), 1u);
  pool.ensureWorkers(0);
  pool.ensureWorkers(1);
  const unsigned before = pool.workerCount();
  pool.ensureWorkers(4);
  EXPECT_EQ(pool.workerCount(), std::max(4u, before));
  pool.ensureWorkers(2);
  EXPECT_EQ(pool.workerCount(), std::max(4u, before));
}

// A request far above the cap returns false and names 256 on standard error. The pool is still
// left at kMaxWorkers.
TEST(TaskThreadPoolTest, ExcessiveCountIsCapped) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(TaskThreadPool::startWorkers(100000));
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("256"), std::string::npos) << message;
  EXPECT_EQ(TaskThreadPool::instance().workerCount(), TaskThreadPool::kMaxWorkers);
}

TEST(RunTasksInOrderTest, ResultsFollowSubmissionOrder) {
  TaskThreadPool::instance().ensureWorkers(8);
  // The fixed seed makes the 200 delays, each 0 to 299 microseconds, the same on every run.
  std::mt19937 random(7);
  std::vector<std::shared_ptr<Task>> tasks;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    tasks.push_back(std::make_shared<SleepyTask>(i, static_cast<int>(random() % 300), false));
    expected += "row " + std::to_string(i) + "\n";
  }
  std::vector<std::string> results;
  runTasksInOrder(tasks, results);
  std::string joined;
  for (const auto& r : results) joined += r;
  EXPECT_EQ(joined, expected);
}

// Names its index and whether it ran on the thread that made it ("c") or on a worker ("w").
class WhereTask : public Task {
 public:
  // m_Caller is the constructing thread, here the test thread, so a c in the result means the task
  // ran on that thread.
  WhereTask(int index, bool fail, std::atomic<int>& finished)
      : m_Index(index), m_Fail(fail), m_Finished(finished), m_Caller(std::this_thread::get_id()) {}
  std::string run() override {
    // Counting before the possible throw makes a failing task count as finished too.
    ++m_Finished;
    if (m_Fail) throw std::runtime_error("failed");
    return std::to_string(m_Index) + (std::this_thread::get_id() == m_Caller ? "c" : "w");
  }

 private:
  int m_Index;
  bool m_Fail;
  std::atomic<int>& m_Finished;
  std::thread::id m_Caller;
};

// The caller runs the first task itself and the workers the others; results keep their order, and a failure of
// the caller's task still waits for the workers' tasks.
TEST(RunTasksInOrderTest, CallerRunsTheFirstTask) {
  TaskThreadPool::instance().ensureWorkers(2);
  for (bool fail : {false, true}) {
    std::atomic<int> finished{0};
    std::vector<std::shared_ptr<Task>> tasks;
    for (int i = 0; i < 4; ++i) tasks.push_back(std::make_shared<WhereTask>(i, fail && i == 0, finished));
    std::vector<std::string> results;
    if (fail) {
      EXPECT_THROW(runTasksInOrder(tasks, results, true), std::runtime_error);
      // A count of four means the rethrow waited for the workers' tasks.
      EXPECT_EQ(finished, 4);
    } else {
      runTasksInOrder(tasks, results, true);
      EXPECT_EQ(results, (std::vector<std::string>{"0c", "1w", "2w", "3w"}));
    }
  }
}

TEST(RunTasksInOrderTest, FailureRethrowsAfterAllFinish) {
  std::vector<std::shared_ptr<Task>> tasks;
  for (int i = 0; i < 10; ++i) tasks.push_back(std::make_shared<SleepyTask>(i, 50, i == 3));
  std::vector<std::string> results;
  EXPECT_THROW(runTasksInOrder(tasks, results), std::runtime_error);
  // Only the rows of tasks 0 to 2, which come before the failing task 3, are kept in results.
  EXPECT_EQ(results.size(), 3u);
}

}  // namespace
