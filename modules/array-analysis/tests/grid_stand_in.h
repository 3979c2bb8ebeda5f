#pragma once
// What the analysis tests share: a stand-in of the measuring module's
// result table (extension and data part 70) that holds a grid the test
// builds and records the commands it is sent, and an application with the
// stand-in and the schematic display document, whose evaluations carry
// both parts.

#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/quantify/array_channel.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/tests/support/documents_fixture.h"
#include "modules/array-analysis/elemental_doc.h"
#include "modules/array-analysis/elemental_doc_data.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace analysistest {

// A channel of a comparison over an array the test owns (the channel does
// not own it), at the given index of the array's channel table.
inline std::unique_ptr<ArrayChannel> ChannelOf(GridArray& array, short index)
{
    auto channel = std::make_unique<ArrayChannel>();
    channel->SetGridArray(std::shared_ptr<GridArray>(std::shared_ptr<GridArray>(), &array));
    channel->SetChannelIndex(index);
    return channel;
}

// The result table's part: GetData answers its grid.
class GridStandInPart : public XDocData
{
public:
    GridStandInPart(XAppExtension* extension, XData* data) : XDocData(extension, 70, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return &grid; }
    bool HasData() const override { return grid.TotalCount(3) > 0; }
    XParam ReceiveCommand(int cmd, XParam param, XData*) override
    {
        commands.emplace_back(cmd, param);
        if (onCommand) onCommand(cmd);
        return 0;
    }
    GridData grid;
    std::vector<std::pair<int, XParam>> commands;
    // What a test lets the table do on a command (the current spot, say).
    std::function<void(int)> onCommand;
};

class GridStandInDoc : public XDocument
{
public:
    GridStandInDoc() : XDocument(DynamicLibrary(), nullptr, "Array Result Table", 0)
    {
        AddUniqueXID(70);
    }
    short XId() const override { return 70; }
    XDocData* NewDocData(short xid, XData* data) override
    {
        return xid == 70 ? new GridStandInPart(this, data) : nullptr;
    }
};

// Records the messages every extension is sent.
class MessageRecorder : public XDocument
{
public:
    MessageRecorder() : XDocument(DynamicLibrary(), nullptr, "Recorder", 0) {}
    short XId() const override { return 999; }
    XParam ReceiveMessage(short from, int msg, XParam param, XData*) override
    {
        messages.push_back({from, msg, param});
        return 0;
    }
    struct Message
    {
        short from;
        int msg;
        XParam param;
    };
    std::vector<Message> messages;
};

class AnalysisApp : public DocumentsApp
{
public:
    AnalysisApp()
    {
        result = new GridStandInDoc();
        GetXDocList()->Append(result);
        elemental = new ElementalDoc(DynamicLibrary(), "zidi2510test", ElementalDoc::NAME);
        GetXDocList()->Append(elemental);
        recorder = new MessageRecorder();
        GetXDocList()->Append(recorder);
    }
    ~AnalysisApp() override
    {
        for (XData* data : std::vector<XData*>(GetXDataList()))
            delete data;
    }
    // A new evaluation with both parts; the grid is set before the display
    // initialises itself from it.
    XData* NewEvaluation(std::unique_ptr<GridArray> grid)
    {
        auto* data = new XData(this, 1, true);
        result->CreateMissingDocData(*data);
        data->SetMasterId(70);
        if (grid) {
            // The grid takes the tree over: its nodes point back to it.
            Part(data)->grid.Copy(*grid);
            Part(data)->grid.InitGrid(15);
        }
        elemental->CreateMissingDocData(*data);
        if (ElementalDocData* part = ElementalDoc::GetElementalData(data))
            part->InitData(*data, INITDATA_NEW);
        return data;
    }
    static GridStandInPart* Part(XData* data)
    {
        return data ? dynamic_cast<GridStandInPart*>(data->GetDocData(70)) : nullptr;
    }
    GridStandInDoc* result = nullptr;
    ElementalDoc* elemental = nullptr;
    MessageRecorder* recorder = nullptr;
};

// The spots of a grid in storage order.
inline std::vector<GridDot*> Spots(GridArray& array)
{
    std::vector<GridDot*> dots;
    std::vector<GridRefEntry*> stack{&array.GetField()};
    while (!stack.empty()) {
        GridRefEntry* n = stack.back();
        stack.pop_back();
        if (n->GetType() == GridEntry::FIELD) {
            if (auto& child = static_cast<GridField*>(n)->GetEntry()) stack.push_back(child.get());
        } else if (n->GetType() == GridEntry::FIELD_MATRIX) {
            auto* m = static_cast<GridFieldMatrix*>(n);
            for (GridField* f = m->end(); f != m->begin();)
                stack.push_back(--f);
        } else if (n->GetType() == GridEntry::SPOTTING_MATRIX) {
            auto* s = static_cast<GridSpottingMatrix*>(n);
            for (GridDot* d = s->begin(); d != s->end(); ++d)
                dots.push_back(d);
        }
    }
    return dots;
}

} // namespace analysistest
