#pragma once
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <list>
#include <mutex>

// The process-wide pool of worker threads that format output rows. It starts with one worker and only grows.
class TaskThreadPool {
 public:
  // Upper bound on workers: a count beyond it is refused with a message rather than exhausting the system.
  static constexpr unsigned kMaxWorkers = 256;

  static TaskThreadPool& instance();
  // Raises the worker count of the process-wide pool to `count`; false (with a message on standard error) when
  // `count` exceeds kMaxWorkers, in which case the pool grows to kMaxWorkers.
  static bool startWorkers(int count);

  void ensureWorkers(unsigned count);
  // Read without the pool lock, so the output layer can size its batches without serialising on it.
  unsigned workerCount() const { return m_WorkerCount.load(std::memory_order_acquire); }
  boost::asio::io_context& ioService() { return m_IoService; }

  ~TaskThreadPool();
  TaskThreadPool(const TaskThreadPool&) = delete;
  TaskThreadPool& operator=(const TaskThreadPool&) = delete;

 private:
  TaskThreadPool();
  void startWorker();

  std::mutex m_Lock;
  boost::asio::io_context m_IoService;
  boost::thread_group m_Workers;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_WorkGuard;
  std::list<boost::thread*> m_WorkerList;
  std::atomic<unsigned> m_WorkerCount{0};
};
