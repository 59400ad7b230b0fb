#ifndef TOVRA_SEARCH_WORKER_H_
#define TOVRA_SEARCH_WORKER_H_

// The body of one worker thread: takes reads and pairs from the shared
// source until the input (or the read-id bound) is exhausted or the run is
// stopping; prepares, searches and finishes each, and merges its counters
// into the run's metrics. arg points to the worker's number, 1 to the
// thread count. An error is recorded in workerError (never leaves the
// thread), which stops the other workers.
void multiseedSearchWorker_tovra(void* arg);

#endif  // TOVRA_SEARCH_WORKER_H_
