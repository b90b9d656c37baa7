// The wait cursor over every window of the program while the object lives. Made and ended on
// any thread: from a worker, the toolkit is asked on the user-interface thread, in order.
#pragma once

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  bool shown_ = false;
};
