// Row-band parallelism for the picture operations. Work is split into
// consecutive bands of rows, one band a thread, and each row is computed the
// same way whichever band holds it, so the bytes never depend on the number
// of threads.
#pragma once

#include <cstddef>
#include <functional>

// Threads used by ParallelRows; 0 (the default) means one a processor core.
void SetWorkerThreads(int threads);
int WorkerThreads();

// Below this much work (rows times bytes a row) a call stays on the calling
// thread: starting threads would cost more than it saves. Tests set 0 to
// split even the smallest pictures.
void SetParallelMinimumWork(std::size_t bytes);

// Calls fn(begin, end) over bands covering rows [0, rows), in parallel when
// the work is large enough. bytesPerRow estimates the work of one row. The
// first exception thrown by a band is rethrown once all bands are done.
void ParallelRows(int rows, std::size_t bytesPerRow, const std::function<void(int, int)>& fn);
