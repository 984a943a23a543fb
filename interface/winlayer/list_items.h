// The entries of a list box that only draws them, without Windows: the container
// of the program's that the box reads (ListItems), and a plain one (VectorItems).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarq::ui {

// The entries of a box that only draws them (ListBoxArgs::ownItems): a container of
// the program's that the box reads when it draws and changes through these calls.
class ListItems {
 public:
  virtual ~ListItems() = default;
  virtual std::size_t Count() const = 0;
  virtual std::string_view At(std::size_t index) const = 0;
  virtual void Assign(std::vector<std::string> items) = 0;
  virtual void Append(std::string_view item) = 0;
  virtual void Replace(std::size_t index, std::string_view item) = 0;
  // Removes the entries at the indices, which come in ascending order.
  virtual void Erase(const std::vector<std::size_t>& indices) = 0;
};

// Entries in a vector: those of a box that nobody gave a container of its own.
class VectorItems : public ListItems {
 public:
  VectorItems() = default;
  explicit VectorItems(std::vector<std::string> items) : items_(std::move(items)) {}
  std::size_t Count() const override { return items_.size(); }
  std::string_view At(std::size_t index) const override { return items_[index]; }
  void Assign(std::vector<std::string> items) override { items_ = std::move(items); }
  void Append(std::string_view item) override { items_.emplace_back(item); }
  void Replace(std::size_t index, std::string_view item) override { items_[index] = std::string(item); }
  void Erase(const std::vector<std::size_t>& indices) override;

 private:
  std::vector<std::string> items_;
};

}  // namespace tarq::ui
