// The start-up hand-shake of the workers: each tells, once it holds its events, that it
// is ready; StartWorkers waits for both.
#pragma once

enum WORKER_ID { WORKER_RADIO = 0, WORKER_SELFTUNE = 1 };

void WorkerReady(WORKER_ID eWorker);
