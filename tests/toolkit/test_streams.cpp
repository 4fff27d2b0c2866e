#include "toolkit/ClassRegistry.h"
#include "toolkit/Exception.h"
#include "toolkit/Stream.h"
#include "tests/support/PdfCheck.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kestravo::toolkit;
namespace ts = kestravo::testsupport;

TEST(Streams, MemoryStreamWritesReadsAndSeeks) {
  TMemoryStream s;
  s.WriteString("hello");
  s.SetPosition(1);
  s.WriteString("EL");
  EXPECT_EQ(s.ToString(), "hELlo");
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Size(), 5);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "lo");
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
}

TEST(Streams, FileStreamCreatesOrEmptiesTheFile) {
  const std::string dir = ts::MakeTestDir();
  const std::string path = dir + "/out.bin";
  ts::WriteFileBytes(path, "old content that is longer");
  {
    TFileStream f(path, TFileMode::fmCreate);
    f.WriteString("new");
    EXPECT_EQ(f.Position(), 3);
  }
  EXPECT_EQ(ts::ReadFileBytes(path), "new");
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(m.ToString(), "new");
}

TEST(Streams, FileStreamCreationFailureNamesTheFile) {
  const std::string path = ts::MakeTestDir() + "/missing/x.pdf";
  try {
    TFileStream f(path, TFileMode::fmCreate);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Impossible de cr\xE9" "er le fichier " + path);
    EXPECT_STREQ(e.what(), e.Message().c_str());
  }
  EXPECT_THROW(TFileStream(path, TFileMode::fmOpenRead), EFOpenError);
}

namespace {
struct Shape {
  virtual ~Shape() = default;
  virtual int Sides() const = 0;
};
struct Square : Shape {
  explicit Square(int scale) : scale_(scale) {}
  int Sides() const override { return 4 * scale_; }
  int scale_;
};
using ShapeClass = TClassOf<Shape, int>;
}  // namespace

TEST(ClassRegistry, RegisterLookUpCreateUnregister) {
  EXPECT_EQ(GetClass("Square"), nullptr);
  {
    TClassRegistration reg;
    reg.Add("Square", std::make_shared<ShapeClass>("TSquare", [](int s) { return std::make_unique<Square>(s); }));
    auto cls = FindClassAs<ShapeClass>("Square");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->ClassName(), "TSquare");
    EXPECT_EQ(cls->Create(2)->Sides(), 8);
    EXPECT_EQ(GetClass("square"), nullptr) << "lookups are exact";
    EXPECT_EQ(FindClassAs<TClassOf<Shape>>("Square"), nullptr) << "another family is not this class";
  }
  EXPECT_EQ(GetClass("Square"), nullptr) << "unregistered at the end of the registration";
}
