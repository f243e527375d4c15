#pragma once
#include <QElapsedTimer>
#include <QTest>

// Runs the event loop until done() holds or timeoutMs pass; says whether it held. Waiting on the
// condition, not on a fixed time, keeps the tests steady on a loaded machine.
template <class Condition>
bool WaitUntil(Condition done, int timeoutMs = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < timeoutMs) QTest::qWait(5);
  return done();
}
