#pragma once
#include <boost/asio/post.hpp>

#include <future>
#include <memory>
#include <vector>

#include "pipeline/TaskThreadPool.h"

// A unit of work that produces an R; T names the concrete task family.
template <typename R, typename T>
class VXTask {
 public:
  virtual R run() = 0;
  virtual ~VXTask() = default;
};

// Hands every task to the worker pool in order and returns at once: one future per task, in task order. With
// `first` given, the first task is not posted but handed back there, for the caller to run itself.
template <typename R, typename T>
std::vector<std::future<R>> postTasks(const std::vector<std::shared_ptr<VXTask<R, T>>>& tasks,
                                      std::shared_ptr<std::packaged_task<R()>>* first = nullptr) {
  std::vector<std::future<R>> futures;
  futures.reserve(tasks.size());
  auto& service = TaskThreadPool::instance().ioService();
  for (const auto& task : tasks) {
    auto packaged = std::make_shared<std::packaged_task<R()>>([task] { return task->run(); });
    futures.push_back(packaged->get_future());
    if (first && !*first) {
      *first = std::move(packaged);
    } else {
      boost::asio::post(service, [packaged] { (*packaged)(); });
    }
  }
  return futures;
}

// Runs every task on the worker pool and stores their results in task order; returns when all are done. A task
// that throws rethrows here when its result is taken, after all tasks have finished. With `callerRunsFirst` the
// first task runs on the calling thread while the workers take the others, instead of the caller only waiting.
template <typename R, typename T>
void runTasksInOrder(const std::vector<std::shared_ptr<VXTask<R, T>>>& tasks, std::vector<R>& results,
                     bool callerRunsFirst = false) {
  std::shared_ptr<std::packaged_task<R()>> first;
  std::vector<std::future<R>> futures = postTasks(tasks, callerRunsFirst ? &first : nullptr);
  if (first) (*first)();
  for (auto& future : futures) future.wait();
  results.clear();
  results.reserve(futures.size());
  for (auto& future : futures) results.push_back(future.get());
}
