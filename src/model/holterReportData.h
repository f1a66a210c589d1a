#pragma once
// Report data of a study: user-entered report values and print options, each
// a text under a text key, kept in one XML file.
#include <map>
#include <string>

class THolterReportData {
public:
    virtual ~THolterReportData() = default;

    virtual bool hasUserData(const std::string& key) const = 0;
    // "" when the key has no entry.
    virtual std::string getUserData(const std::string& key) const = 0;
    virtual void setUserData(const std::string& key, const std::string& value) = 0;
    virtual void removeUserData(const std::string& key) = 0;

    // The built-in default of a print option, "" when it has none.
    virtual std::string getDefaultOption(const std::string& key) const = 0;
    // The stored option (even when empty), else its built-in default.
    virtual std::string getOption(const std::string& key) const = 0;
    virtual void setOption(const std::string& key, const std::string& value) = 0;

    virtual void save() = 0;
};

class TXmlFileHolterReportData : public THolterReportData {
public:
    using TextMap = std::map<std::string, std::string>;

    // create: write a file with an empty root now (replacing any file);
    // otherwise read the file when it exists. XmlParseError when the file is
    // not well-formed, FileError when it cannot be read or written.
    TXmlFileHolterReportData(const std::string& path, bool create);

    bool hasUserData(const std::string& key) const override;
    std::string getUserData(const std::string& key) const override;
    void setUserData(const std::string& key, const std::string& value) override;
    void removeUserData(const std::string& key) override;

    std::string getDefaultOption(const std::string& key) const override;
    std::string getOption(const std::string& key) const override;
    void setOption(const std::string& key, const std::string& value) override;

    // Rewrites the whole file atomically.
    void save() override;
    // From now on save() writes nothing and raises holter::ModelError with
    // `why`: a study whose files must stay as the opening found them.
    void refuseSaves(std::string why) { refusal = std::move(why); }

    const std::string& getPath() const noexcept { return path; }

private:
    void setDefaultOptions();
    void readFile();
    void writeFile() const;

    std::string path;
    TextMap userData;
    TextMap options;
    TextMap defaultOptions;
    std::string refusal;
};
