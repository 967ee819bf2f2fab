// Saving many masters as one change: every saver call made inside the work runs
// within one savepoint, so either all of them stay or none does.
#pragma once
#include <functional>

class Books;

// Runs `work` inside one savepoint and releases it when the work returns. When the
// work raises, the savepoint is rolled back, the masters in memory are read again
// (the savers reloaded the records they wrote) and the error passes on.
void save_masters_together(Books& b, const std::function<void()>& work);
