/*
 * Maps a task name held by a pool channel to the enum the reply dispatcher switches on. It scans a
 * fixed table of name and task pairs.
 */
#include "replytask.h"

#include "serverrequests.h"

namespace {

struct NamedTask {
    QLatin1String name;
    ReplyTask task;
};

const NamedTask taskNames[] = {
    { ServerTask::connect, ReplyTask::Connect },
    { ServerTask::version, ReplyTask::Version },
    { ServerTask::fileTime, ReplyTask::GetFileTime },
    { ServerTask::jobSelect, ReplyTask::JobSelect },
    { ServerTask::scope, ReplyTask::GetScope },
    { ServerTask::slide, ReplyTask::GetSlide },
    { ServerTask::size, ReplyTask::GetSize },
    { ServerTask::stackPath, ReplyTask::GetStackPath },
    { ServerTask::download, ReplyTask::Download },
};

} // namespace

ReplyTask replyTaskFor(const QString &task)
{
    // The first exact match wins. Text that matches no entry, the empty string included, falls
    // through to Unknown.
    for (const NamedTask &named : taskNames) {
        if (task == named.name)
            return named.task;
    }
    return ReplyTask::Unknown;
}
