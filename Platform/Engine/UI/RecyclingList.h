#pragma once
// A vertical list of any length whose rows all have one height: only the rows in view exist, and
// rows scrolled out of view are bound again to the rows scrolling in. The owner
// says how to make a row and how to show item i in a row; a recycled row is bound again, so the
// binder must drop what an earlier binding attached (its button's handlers). Main thread only.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Scene/Node.h"
#include "Platform/Engine/UI/ScrollArea.h"

namespace Whitmoor::Platform::Engine {

class RecyclingList : public Node {
public:
    using RowFactory = std::function<std::shared_ptr<Node>()>;
    using RowBinder = std::function<void(Node& row, std::size_t index)>;

    explicit RecyclingList(std::string name = {}, float rowHeight = 96.0f);

    void SetRowFactory(RowFactory factory) { _factory = std::move(factory); }
    void SetRowBinder(RowBinder binder) { _binder = std::move(binder); }
    float RowHeight() const { return _rowHeight; }

    // Sets the number of items and binds the rows in view again.
    void SetCount(std::size_t count);
    std::size_t Count() const { return _count; }
    // Binds every row in view again (the items changed).
    void Reload();
    // Puts item `index` at the top of the view at once (as far as the list's end allows).
    void JumpTo(std::size_t index);

    ScrollArea& Scroll() { return *_scroll; }
    // Rows ever made (never more than fit the view, counting a part row at each end).
    std::size_t CreatedRowCount() const { return _created; }
    // The row showing item `index`, if it is in view.
    Node* RowFor(std::size_t index) const;
    // The items in view: first, and one past the last.
    std::pair<std::size_t, std::size_t> VisibleRange();
    // Places and binds rows for the current scroll position (also every frame).
    void Refresh();

protected:
    void Update(double deltaSeconds) override;

private:
    void Recycle(std::size_t index);

    float _rowHeight;
    std::size_t _count = 0;
    std::size_t _created = 0;
    ScrollArea* _scroll;
    RowFactory _factory;
    RowBinder _binder;
    std::map<std::size_t, Node*> _rows;
    std::vector<Node*> _pool;
};

}  // namespace Whitmoor::Platform::Engine
