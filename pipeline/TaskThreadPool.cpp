/*
 * A process-wide pool created on first use, whose threads all run one io_context. The work guard
 * keeps run() from returning while the queue is empty, so posted work is taken up by whichever
 * worker is free. Workers are added under m_Lock and are removed only by the destructor.
 */
#include "pipeline/TaskThreadPool.h"

#include <iostream>

TaskThreadPool& TaskThreadPool::instance() {
  static TaskThreadPool pool;
  return pool;
}

bool TaskThreadPool::startWorkers(int count) {
  // A negative count becomes zero, which adds nothing, because the pool already has one worker.
  if (count < 0) count = 0;
  if (static_cast<unsigned>(count) > kMaxWorkers) {
    std::cerr << "Warning: " << count << " jobs requested; using the maximum of " << kMaxWorkers << "." << std::endl;
    instance().ensureWorkers(kMaxWorkers);
    return false;
  }
  instance().ensureWorkers(static_cast<unsigned>(count));
  return true;
}

TaskThreadPool::TaskThreadPool() : m_WorkGuard(boost::asio::make_work_guard(m_IoService)) { startWorker(); }

TaskThreadPool::~TaskThreadPool() {
  // Stopping the io_context first makes each run() return, so join_all can finish.
  m_IoService.stop();
  m_Workers.interrupt_all();
  m_Workers.join_all();
  for (boost::thread* worker : m_WorkerList) m_Workers.remove_thread(worker);
  for (boost::thread* worker : m_WorkerList) delete worker;
  m_WorkerList.clear();
  m_WorkGuard.reset();
}

void TaskThreadPool::startWorker() {
  auto* worker = new boost::thread([this] { m_IoService.run(); });
  m_WorkerList.push_back(worker);
  m_Workers.add_thread(worker);
  m_WorkerCount.fetch_add(1, std::memory_order_release);
}

void TaskThreadPool::ensureWorkers(unsigned count) {
  std::lock_guard<std::mutex> guard(m_Lock);
  for (std::size_t have = m_Workers.size(); have < count; ++have) startWorker();
}
