#pragma once
// One open evaluation: the studies that wrote it and its undo history.
// The file contents and parts of the extensions join here.

#include "base/persist/load_data.h"
#include "framework/study.h"
#include "framework/x_command.h"

class XData : public XLoadData
{
public:
    XData() = default;
    XData(const XData&) = delete;
    XData& operator=(const XData&) = delete;
    ~XData() override;

    UndoBuffer& GetUndoBuffer() { return undo_; }
    StudyInfoList& GetStudyInfo() { return studyInfo_; }

private:
    StudyInfoList studyInfo_;
    UndoBuffer undo_{10};
};
