/*
 * Exercises the tree control without a window: node lookup, selection, expansion, scrolling,
 * clicks and change notices. Each test gets a fresh three-node tree from the fixture, whose
 * observer counts changes and whose NodeClick handler logs keys, so a test acts on the tree and
 * then reads its state, the log or the counter. Code selects a node with SetSelected;
 * UserClickNode stands for the user and is the path that also runs NodeClick.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/error.h"

namespace ostrel::platform {
namespace {

// The year tree as the dialog builds it: the root "All" with one node per year.
class YearTree : public ::testing::Test {
 protected:
  // The observer is set first, so building the tree already raises the counter. The root, added
  // with an empty parent key, must come before the years, because an unknown parent key is
  // refused.
  void SetUp() override {
    tree.SetObserver([this](Control&) { ++changes; });
    tree.Nodes().Add("", "All", "全部", "All", "All");
    tree.Nodes().Add("All", "2009a", "2009", "Closed", "Open");
    tree.Nodes().Add("All", "2010a", "2010", "Closed", "Open");
    // Logs whether the node is selected at the moment the handler runs, which shows that the
    // selection comes before the event.
    tree.NodeClick = [this](TreeNode& node) {
      clicks.push_back(node.Key() + (node.Selected() ? ":selected" : ":not selected"));
    };
  }

  // Turns a thrown Error into its number, or 0 if nothing was thrown; in that case the description
  // keeps its old content. Other exception types pass through and fail the test.
  static int ErrorNumber(const std::function<void()>& action, std::string* description = nullptr) {
    try {
      action();
    } catch (const Error& error) {
      if (description != nullptr) *description = error.Description();
      return error.Number();
    }
    return 0;
  }

  TreeView tree{"tvwPeriod"};
  std::vector<std::string> clicks;
  int changes = 0;
};

TEST_F(YearTree, NodesAreReachedByKeyAndByPosition) {
  TreeNodes& nodes = tree.Nodes();
  EXPECT_EQ(nodes.Count(), 3);
  // Positions start at 1 in the order of adding: All is 1, 2009a is 2, 2010a is 3. That is why 0
  // and 4 are both out of range below.
  EXPECT_EQ(nodes.Item(2).Key(), "2009a");
  EXPECT_EQ(nodes.Item("2010a").Index(), 3);
  EXPECT_EQ(nodes.Item("2010a").Parent(), &nodes.Item("All"));
  EXPECT_EQ(nodes.Item("All").Parent(), nullptr);
  EXPECT_EQ(nodes.Item("2009a").Text(), "2009");
  EXPECT_EQ(nodes.Item("2009a").SelectedImage(), "Open");
  // Find answers a missing key with null, while Item throws for it.
  EXPECT_EQ(nodes.Find("2011a"), nullptr);
  EXPECT_EQ(nodes.Find("2009A"), nullptr);  // keys are exact

  std::string description;
  EXPECT_EQ(ErrorNumber([&] { nodes.Item("2011a"); }, &description), kErrElementNotFound);
  EXPECT_NE(description.find("元素未找到"), std::string::npos) << description;
  EXPECT_NE(description.find("2011a"), std::string::npos) << description;
  EXPECT_EQ(ErrorNumber([&] { nodes.Item(0); }), kErrSubscript);
  EXPECT_EQ(ErrorNumber([&] { nodes.Item(4); }), kErrSubscript);
  EXPECT_EQ(ErrorNumber([&] { nodes.Add("All", "2009a", "again", "", ""); }), kErrDuplicateKey);
  // The error names the missing parent, 1999a, rather than the key of the new node.
  EXPECT_EQ(ErrorNumber([&] { nodes.Add("1999a", "2011a", "2011", "", ""); }, &description), kErrElementNotFound);
  EXPECT_NE(description.find("1999a"), std::string::npos) << description;
  EXPECT_EQ(nodes.Count(), 3);  // failed adds leave nothing behind
}

TEST_F(YearTree, SelectingANodeDeselectsThePreviousOne) {
  // With nothing selected, SelectedOrNull gives null, but SelectedItem returns a reference and has
  // to throw.
  EXPECT_EQ(tree.SelectedOrNull(), nullptr);
  EXPECT_EQ(ErrorNumber([&] { tree.SelectedItem(); }), kErrInvalidCall);
  tree.Nodes().Item("2009a").SetSelected(true);
  tree.Nodes().Item("2010a").SetSelected(true);
  EXPECT_FALSE(tree.Nodes().Item("2009a").Selected());
  EXPECT_TRUE(tree.Nodes().Item("2010a").Selected());
  EXPECT_EQ(&tree.SelectedItem(), &tree.Nodes().Item("2010a"));
  tree.Nodes().Item("2009a").SetSelected(false);  // not the selected one: nothing changes
  EXPECT_EQ(tree.SelectedOrNull(), &tree.Nodes().Item("2010a"));
  tree.Nodes().Item("2010a").SetSelected(false);
  EXPECT_EQ(tree.SelectedOrNull(), nullptr);
}

TEST_F(YearTree, EnsureVisibleExpandsEveryAncestor) {
  // Adds a third level, so there are two ancestors to open: 2009a and All. The node itself and the
  // sibling 2010a must stay collapsed.
  TreeNode& month = tree.Nodes().Add("2009a", "2009-03", "三月", "", "");
  EXPECT_FALSE(tree.Nodes().Item("All").Expanded());
  month.EnsureVisible();
  EXPECT_TRUE(tree.Nodes().Item("All").Expanded());
  EXPECT_TRUE(tree.Nodes().Item("2009a").Expanded());
  EXPECT_FALSE(month.Expanded());
  EXPECT_FALSE(tree.Nodes().Item("2010a").Expanded());
  EXPECT_EQ(tree.ScrolledTo(), &month);
}

TEST_F(YearTree, ClearForgetsSelectionAndScrollButKeepsTheTag) {
  tree.SetTag("2009a");
  // Sets a scroll target and a selection first, so that the null results after Clear mean
  // something. The tag belongs to the tree, not to a node, and survives.
  tree.Nodes().Item("2009a").EnsureVisible();
  tree.Nodes().Item("2009a").SetSelected(true);
  tree.Nodes().Clear();
  EXPECT_EQ(tree.Nodes().Count(), 0);
  EXPECT_EQ(tree.SelectedOrNull(), nullptr);
  EXPECT_EQ(tree.ScrolledTo(), nullptr);
  EXPECT_EQ(tree.Nodes().Find("2009a"), nullptr);
  EXPECT_EQ(tree.Tag(), "2009a");
  // The keys are free again.
  EXPECT_EQ(tree.Nodes().Add("", "All", "全部", "All", "All").Index(), 1);
}

TEST_F(YearTree, UserClickSelectsThenRunsNodeClick) {
  // The entries of keys and taken pair up by index: one click and whether the tree accepted it.
  // The expected list is the click log after all clicks of the row.
  struct Row {
    std::string name;
    bool enabled;
    std::vector<std::string> keys;
    std::vector<bool> taken;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {"click on a year", true, {"2009a"}, {true}, {"2009a:selected"}},
      {"click on the selected node runs NodeClick again",
       true,
       {"2009a", "2009a"},
       {true, true},
       {"2009a:selected", "2009a:selected"}},
      {"click on an unknown key", true, {"1999a"}, {false}, {}},
      {"disabled tree", false, {"2009a"}, {false}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    clicks.clear();
    // Gives each row the same starting selection, so a refused click can be shown to leave it on
    // All. Selecting from code must not run NodeClick, or the rows expecting an empty log would
    // fail.
    tree.Nodes().Item("All").SetSelected(true);
    tree.SetEnabled(row.enabled);
    for (std::size_t i = 0; i < row.keys.size(); ++i) EXPECT_EQ(tree.UserClickNode(row.keys[i]), row.taken[i]);
    EXPECT_EQ(clicks, row.expected);
    if (row.expected.empty()) {
      EXPECT_EQ(tree.SelectedOrNull(), &tree.Nodes().Item("All"));
    }
  }
}

TEST_F(YearTree, EveryCodeSideChangeNotifiesTheView) {
  // Building the tree has already counted changes, so only the difference is meaningful.
  int before = changes;
  tree.Nodes().Item("2009a").SetText("2009年");
  tree.Nodes().Item("2009a").SetExpanded(true);
  tree.Nodes().Item("2009a").SetSelected(true);
  tree.Nodes().Item("2010a").EnsureVisible();
  tree.Nodes().Add("All", "2011a", "2011", "Closed", "Open");
  tree.Nodes().Clear();
  // Six calls, six notices. EnsureVisible both expands All and scrolls, and Clear drops four nodes
  // and the selection; a notice for each inner step would push the total past six.
  EXPECT_EQ(changes - before, 6);
}

}  // namespace
}  // namespace ostrel::platform
