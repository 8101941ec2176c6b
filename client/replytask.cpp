#include "replytask.h"

#include <iterator>

namespace {

struct NamedTask {
    const char *name;
    ReplyTask task;
};

const NamedTask taskNames[] = {
    { "connect", ReplyTask::Connect },
    { "version", ReplyTask::Version },
    { "get file time", ReplyTask::GetFileTime },
    { "job select", ReplyTask::JobSelect },
    { "get scope", ReplyTask::GetScope },
    { "get slide", ReplyTask::GetSlide },
    { "get size", ReplyTask::GetSize },
    { "get stack path", ReplyTask::GetStackPath },
    { "download", ReplyTask::Download },
};

} // namespace

ReplyTask replyTaskFor(const QString &task)
{
    for (const NamedTask &named : taskNames) {
        if (task == QLatin1String(named.name))
            return named.task;
    }
    return ReplyTask::Unknown;
}
