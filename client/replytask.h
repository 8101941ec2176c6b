#pragma once

#include <QString>

// The tasks a pool channel's reply can carry, in the order the dispatcher
// tries them.
enum class ReplyTask {
    Connect,
    Version,
    GetFileTime,
    JobSelect,
    GetScope,
    GetSlide,
    GetSize,
    GetStackPath,
    Download,
    Unknown
};

/*!
    The task named \a task: its name compared exactly and case-sensitively
    with the task names (serverrequests.h), in their order. Any other text is ReplyTask::Unknown.
*/
ReplyTask replyTaskFor(const QString &task);
