#pragma once
// A study with an audit trail for the image modules' tests: evaluations
// attached to it send every change to a recording part (data part 7) that
// keeps the records and can refuse them, as a user declining to confirm.

#include "base/audit_trail_info.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/files_test_util.h"

#include <string>

namespace moduletest {

class AuditedStudy
{
public:
    AuditedStudy()
    {
        m_study.SetFlags(0x7);
        m_study.SetUniqueId(40);
        m_study.SetFamilyId(40);
        m_docs.Append(m_extension);
    }
    AuditedStudy(const AuditedStudy&) = delete;
    AuditedStudy& operator=(const AuditedStudy&) = delete;

    // The evaluation joins the study and gets the recording part.
    void Attach(XData& data)
    {
        data.SetExtensionLists(&m_docs, nullptr, nullptr);
        data.SetActiveStudy(&m_study);
        data.GetStudyInfo().SetCurrentStudy(&m_study);
        auto* entry = new StudyInfo(m_study);
        data.GetStudyInfo().AddEntry(entry);
        data.GetStudyInfo().SetActiveStudy(entry);
        data.AddDocData(m_extension->NewDocData(7, &data));
    }
    static filestest::CountPart* Part(XData& data)
    {
        return static_cast<filestest::CountPart*>(data.GetDocData(7));
    }
    // The first change text of the newest record, empty without one.
    static std::string LastText(XData& data)
    {
        auto& trails = Part(data)->trails;
        if (trails.empty() || trails.back().GetChangeList().empty()) return std::string();
        return trails.back().GetChange(0).text.StdString();
    }

private:
    Study m_study;
    filestest::CountExtension* m_extension = new filestest::CountExtension; // the list's
    XAppExtList m_docs;
};

} // namespace moduletest
