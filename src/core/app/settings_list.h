// SettingsList: a text file of name=value lines, read and written whole, lines kept in order.
// Example: list.Value("user_id"); list.Set_Value("user_id", "1234"); list.Save(path);
#pragma once

#include <string>
#include <vector>

namespace kadexa {

class SettingsList {
public:
    enum class LoadResult { Ok, Missing, Unreadable };

    LoadResult Load(const std::string& path);
    bool Save(const std::string& path) const;

    // The value of the first line named name; empty when there is none.
    std::string Value(const std::string& name) const;
    // Every value of lines named name, in order (keys such as "KDX_NO" repeat).
    std::vector<std::string> Values(const std::string& name) const;
    void Set_Value(const std::string& name, const std::string& value);
    void Add(const std::string& name, const std::string& value);
    void Remove(const std::string& name);

    std::vector<std::string> lines;
};

}  // namespace kadexa
