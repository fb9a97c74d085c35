#pragma once

#include <QStringList>

#include <functional>

namespace verdanta {

class AnalysisSession;
class RefreshProgress;

// "Рассчитать!" on a worker thread while the window goes on painting and its timers run. The
// session's tables show what they showed until the work is done, then take its result in one
// change each. Returns, as AnalysisSession::calculate() does, only when the work is done, with
// the same tables, scores and message; user input waits until then (see runWhileAnswering).
// `progress` is driven on this thread, once a frame, with the latest value the work gave it.
// `thenOnWorker`, when given, runs on the worker after a calculation that succeeded, on its
// result before the session takes it: work that only reads the result (the graph) is done there
// too.
bool calculateWhileAnswering(AnalysisSession &session, int methodIndex, const QStringList &libraryLines,
                             RefreshProgress *progress, QString *error,
                             const std::function<void(const AnalysisSession &result)> &thenOnWorker = {});

} // namespace verdanta
