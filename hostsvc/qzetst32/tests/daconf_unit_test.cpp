// The data-accessor test configuration loader, substitution and XML text
// matching in tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "hostsvc/qzetst32/daconf.h"
#include "hostsvc/tests/tool_runner.h"

using hostsvc_test::TempDir;
using hostsvc_test::WriteFile;

namespace {

// Loads small configuration files from a temp directory and checks the tests, statuses and error
// text that result, then runs the substitution, XML matching, number filling and library name
// functions on fixed inputs. Loader sends a configuration's output to temp files. Its conf points
// to its own ctl and its destructor closes the streams, so it mustn't be copied. Where a master
// and a system file go into one configuration, the master is loaded first, and the last argument
// of the load decides which sections count.
struct Loader {
  Loader() {
    ctl.pOutStream = tmpfile();
    ctl.pErrStream = tmpfile();
    conf.pCtl = &ctl;
  }
  ~Loader() {
    fclose(ctl.pOutStream);
    fclose(ctl.pErrStream);
  }
  // The position after the last write is the length of the text, so it has to be taken before the
  // rewind. Reading that many bytes leaves the stream at its end again.
  std::string Err() {
    fflush(ctl.pErrStream);
    long n = ftell(ctl.pErrStream);
    std::string s(static_cast<size_t>(n), '\0');
    rewind(ctl.pErrStream);
    s.resize(fread(&s[0], 1, s.size(), ctl.pErrStream));
    return s;
  }
  UVCmdControl ctl{};
  DAConfObj conf;
};

TEST(DAConfLoader, SectionsByFileKind) {
  TempDir dir;
  WriteFile(dir / "m.ini",
            "[globals]\nA=1\nA2=${A}x\n[Include]\ni.ini=true\n[EXCLUSIONLIST]\nT1=1\n"
            "[T1]\ntype=GET\ndesc=t1 ${A2}\nnvpcmd=bvacmd=a \"b c\"\n");
  WriteFile(dir / "i.ini", "[T2]\ntype=get\ndesc=t2\nnvpcmd=bvacmd=b\n");
  WriteFile(dir / "s.ini",
            "[INCLUDE]\ni.ini=true\nno.ini=true\nskip.ini=false\n[EXCLUSIONLIST]\nT1=1\nT9=1\n"
            "[FAILOKLIST]\nT2= 0\n[SYSTEMMAP]\n1=x.ini\n[T1]\nfailok=true\n"
            "[" +
                std::string(40, 'L') + "]\ntype=set\ndesc=" + std::string(50, 'd') +
                "\nnvpcmd=bvacmd=s\nnvpcmdverify=bvacmd=v\nsetvalue=v=%u\n");
  Loader l;
  l.conf.masterPath = dir / "m.ini";
  ASSERT_EQ(DAConfObjLoad(&l.conf, dir.path(), l.conf.masterPath, true), 0) << l.Err();
  const DAConfTestCase* t1 = DAConfObjGet(&l.conf, "T1");
  ASSERT_NE(t1, nullptr);
  // A2 is ${A}x with A=1, so it becomes 1x before it goes into the title.
  EXPECT_EQ(t1->title, "t1 1x");
  EXPECT_EQ(t1->command, (std::vector<std::string>{"bvacmd=a", "b c"}));
  EXPECT_EQ(t1->result, "ObjCount");
  EXPECT_EQ(t1->disabled, 0);                       // the master's exclusion list has no effect
  EXPECT_EQ(DAConfObjGet(&l.conf, "T2"), nullptr);  // nor its include
  ASSERT_EQ(DAConfObjLoad(&l.conf, dir.path(), dir / "s.ini", false), 0) << l.Err();
  // t1 was fetched before this load, so a known test must be changed in place and its address must
  // hold while other tests are added.
  EXPECT_EQ(t1->disabled, 1);
  EXPECT_EQ(t1->failOK, 1);
  EXPECT_EQ(t1->type, 1);  // kept from the master
  ASSERT_NE(DAConfObjGet(&l.conf, "T2"), nullptr);
  // The entry reads T2= 0, and its value counts: being listed isn't enough to set failOK.
  EXPECT_EQ(DAConfObjGet(&l.conf, "T2")->failOK, 0);
  // An id of 40 characters is cut to 35 and a title of 50 to 40, so the lookup needs the cut id.
  const DAConfTestCase* longId = DAConfObjGet(&l.conf, std::string(35, 'L'));
  ASSERT_NE(longId, nullptr);
  EXPECT_EQ(longId->title, std::string(40, 'd'));
  EXPECT_EQ(l.conf.systemPath, "");  // the system map only counts in the master
  EXPECT_NE(l.Err().find("Failed to access file: " + dir.path() + "/no.ini\n"), std::string::npos);
}

TEST(DAConfLoader, IncludeCycleAndMalformedFiles) {
  TempDir dir;
  WriteFile(dir / "a.ini", "[INCLUDE]\nb.ini=true\n[TA]\ntype=get\ndesc=a\nnvpcmd=bvacmd=a\n");
  WriteFile(dir / "b.ini", "[INCLUDE]\na.ini=true\n[TB]\ntype=get\ndesc=b\nnvpcmd=bvacmd=b\n");
  Loader l;
  l.conf.masterPath = dir / "m.ini";
  EXPECT_EQ(DAConfObjLoad(&l.conf, dir.path(), dir / "a.ini", false), 0);
  // a.ini includes b.ini, which includes a.ini again. Each path is loaded once, which gives two
  // tests and two entries in loaded.
  EXPECT_EQ(l.conf.tests.size(), 2u);
  EXPECT_EQ(l.conf.loaded.size(), 2u);
  struct Case {
    std::string text;
    int32_t status;
    const char* err;
  };
  const std::string words17 = "a b c d e f g h i j k l m n o p q";
  // The last two rows are about the word limit: 17 words are too many for a get test, and 16
  // already are for a set test, which also has a setvalue word to send.
  const Case cases[] = {
      {"", 256, ""},
      {"[X]\ndesc=d\nnvpcmd=a\n", 264, "Error section: X, required key not present: type\n"},
      {"[X]\ntype=get\ndesc=\nnvpcmd=a\n", 264, "Error section: X, required key is empty: desc\n"},
      {"[X]\ntype=put\ndesc=d\nnvpcmd=a\n", 264, "Error section: X, unknown type: put\n"},
      {"[X]\ntype=set\ndesc=d\nnvpcmd=a\nsetvalue=v\n", 264,
       "Error section: X, required key not present: nvpcmdverify\n"},
      {"[X]\ntype=get\ndesc=d\nnvpcmd=" + words17 + "\n", 264, "Error section: X, invalid format: "},
      {"[X]\ntype=set\ndesc=d\nnvpcmd=a b c d e f g h i j k l m n o p\nnvpcmdverify=v\nsetvalue=s\n", 264,
       "Error section: X, invalid format: "},
  };
  for (const Case& c : cases) {
    Loader m;
    WriteFile(dir / "c.ini", c.text);
    EXPECT_EQ(DAConfObjLoad(&m.conf, dir.path(), dir / "c.ini", true), c.status) << c.text;
    // rfind at position 0 is a prefix test, so a row can leave out the tail of a message.
    EXPECT_EQ(m.Err().rfind(c.err, 0), 0u) << m.Err();
  }
  Loader n;
  EXPECT_EQ(DAConfObjLoad(&n.conf, dir.path(), "", true), 271);
  EXPECT_EQ(DAConfObjLoad(&n.conf, dir.path(), dir / "missing.ini", true), 256);
}

TEST(DAConfSubst, GlobalsEnvironmentAndDepth) {
  DAConfObj conf;
  conf.globals["LIBDIR"] = "/opt/x";
  conf.globals["LOOP"] = "${LOOP}";
  conf.globals["EMPTY"] = "";
  setenv("QZETST_SUBST_ENV", "env", 1);
  struct Case {
    const char* in;
    bool changed;
    const char* out;
  };
  // Replacing stops at the first unknown name: row four returns false although LIBDIR is defined,
  // while row six keeps what was replaced before that point. A reference without its closing brace
  // is still replaced, and an empty value counts as unknown. LOOP yields itself and would never
  // end without a bound.
  const Case cases[] = {
      {"path=${LIBDIR}/a", true, "path=/opt/x/a"},
      {"${QZETST_SUBST_ENV}-${LIBDIR}", true, "env-/opt/x"},
      {"no refs $ here", false, ""},
      {"${NOT_DEFINED_ANYWHERE} ${LIBDIR}", false, ""},
      {"${LIBDIR", true, "/opt/x"},
      {"a${LIBDIR}b${NOT_DEFINED_ANYWHERE}", true, "a/opt/xb${NOT_DEFINED_ANYWHERE}"},
      {"${LOOP}x${LOOP}", true, "${LOOP}x${LOOP}"},  // bounded
      {"${EMPTY}", false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(SubstStrReplace(c.in, &conf, &out), c.changed) << c.in;
    if (c.changed) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
  unsetenv("QZETST_SUBST_ENV");
}

TEST(XmlMatch, ValuesInstancesAndPairs) {
  const std::string xml = "<r><A>1</A><B>x</B><A>abc</A><C>7</C><A></A><A>3</A></r>";
  struct Get {
    const char* name;
    int32_t instance;
    const char* value;  // null: none
  };
  // Instances count from 0, and -1 asks for the last. A has the values 1, abc, empty and 3, so
  // instance 2 exists but gives none, and r has only elements inside.
  const Get gets[] = {{"A", 0, "1"},     {"A", 1, "abc"},   {"A", -1, "3"},   {"A", 2, nullptr},
                      {"A", 9, nullptr}, {"Z", 0, nullptr}, {"r", 0, nullptr}};
  for (const Get& g : gets) {
    std::string v;
    bool got = XMLGetStrValue(xml, g.name, g.instance, &v);
    EXPECT_EQ(got, g.value != nullptr) << g.name << g.instance;
    if (g.value && got) {
      EXPECT_EQ(v, g.value);
    }
  }
  struct Pairs {
    std::vector<std::string> pairs;
    bool ignoreCase, greaterOK, match;
    const char* first;
  };
  // Each pair is searched from where the one before it matched. first gets the first value seen
  // for the pair searched last: 1 for A=abc, abc for B=x then A=abc, and nothing for C=7 then B=x,
  // as no B follows C. 0x7 matches 7 because numbers are compared by value.
  const Pairs cases[] = {
      {{"A=abc"}, false, false, true, "1"},
      {{"A=ABC"}, false, false, false, "1"},
      {{"A=ABC"}, true, false, true, "1"},
      {{"C=5"}, false, true, true, "7"},
      {{"C=9"}, false, true, false, "7"},
      {{"C=0x7"}, false, false, true, "7"},
      {{"A=3"}, false, false, false, "1"},  // the empty value ends the search
      {{"B=x", "A=abc"}, false, false, true, "abc"},
      {{"C=7", "B=x"}, false, false, false, ""},  // pairs must come in order
      {{"A=zz"}, false, false, false, "1"},
  };
  for (const Pairs& p : cases) {
    std::string first;
    bool have = false;
    EXPECT_EQ(XMLMatchPairs(xml, p.pairs, p.ignoreCase, p.greaterOK, &first, &have), p.match) << p.pairs[0];
    EXPECT_EQ(first, p.first) << p.pairs[0];
  }
  // Malformed answers: no '>' before the closing tag stays inside the text.
  std::string v;
  EXPECT_FALSE(XMLGetStrValue("abc</A>", "A", 0, &v));
  EXPECT_FALSE(XMLGetStrValue("</A></A>", "A", 1, &v));
  EXPECT_EQ(FillNumber("value=%u", 42), "value=42");
  // Only the first number format is filled: 42 is 2A in hex, padded to 002A, and the %u after it
  // stays.
  EXPECT_EQ(FillNumber("v=%04X %u", 42), "v=002A %u");
  EXPECT_EQ(FillNumber("v=%s %%", 42), "v=%s %%");
}

TEST(DataAccessor, LibraryFileNames) {
  EXPECT_EQ(DALibraryFile(nullptr, "virod"), "libvirod.so");
  EXPECT_EQ(DALibraryFile("/opt/da", "x"), "/opt/da/libx.so");
  // The slash is added whatever the folder ends with; POSIX treats two slashes inside a path as
  // one.
  EXPECT_EQ(DALibraryFile("/opt/da/", "x"), "/opt/da//libx.so");
  DAPluginImports p;
  EXPECT_EQ(DAPluginImportsAlloc(&p, "/nonexistent", "VirOD"), 0);
  EXPECT_EQ(p.hLib, nullptr);
  EXPECT_EQ(p.pName, nullptr);
}

}  // namespace
