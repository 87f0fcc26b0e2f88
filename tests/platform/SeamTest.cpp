// The one shape of the process-wide seams: an override puts back exactly what it replaced, and the test guard
// puts back every seam and session variable, also those first used after it was taken.
#include "TestSupport.h"

#include "platform/util/RunMode.h"
#include "platform/util/Seam.h"

namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual QString hello() const { return QStringLiteral("fallback"); }
};
struct Named : Greeter {
    explicit Named(QString n) : name(std::move(n)) {}
    QString hello() const override { return name; }
    QString name;
};

Seam<Greeter>& greeters() {
    static Seam<Greeter> seam([] { return std::make_unique<Greeter>(); });
    return seam;
}
Seam<Greeter>& firstUsedLate() {
    static Seam<Greeter> seam([] { return std::make_unique<Greeter>(); });
    return seam;
}

QString sessionText = QStringLiteral("before");
int sessionNumber = 1;
const bool sessionEntered = processstate::addVariables(sessionText, sessionNumber);

} // namespace

TEST(Seam, AnOverridePutsBackTheObjectAndTheFactoryItReplaced) {
    ProcessStateGuard guard;
    Seam<Greeter>& seam = greeters();
    EXPECT_EQ(seam.get().hello(), QStringLiteral("fallback"));
    seam.setFactory([] { return std::make_unique<Named>(QStringLiteral("factory")); });
    const Greeter* made = &seam.get();
    EXPECT_EQ(made->hello(), QStringLiteral("factory"));
    {
        SeamOverride object(seam, std::make_unique<Named>(QStringLiteral("object")));
        EXPECT_EQ(seam.get().hello(), QStringLiteral("object"));
        {
            SeamOverride factory(
                seam, Seam<Greeter>::Factory([] { return std::make_unique<Named>(QStringLiteral("inner factory")); }));
            EXPECT_EQ(seam.get().hello(), QStringLiteral("inner factory"));
            EXPECT_EQ(seam.make()->hello(), QStringLiteral("inner factory"));
        }
        EXPECT_EQ(seam.get().hello(), QStringLiteral("object"));
        EXPECT_EQ(seam.make()->hello(), QStringLiteral("factory")); // made per use by the factory under it
    }
    EXPECT_EQ(&seam.get(), made); // the very object the factory made, not a new one
}

TEST(Seam, TheTestGuardPutsBackEverySeamAndSessionVariable) {
    ASSERT_TRUE(sessionEntered);
    const bool unattendedBefore = runmode::unattended();
    {
        ProcessStateGuard guard;
        runmode::set(unattendedBefore ? RunMode::Interactive : RunMode::Unattended);
        greeters().install(std::make_unique<Named>(QStringLiteral("installed")));
        firstUsedLate().install(std::make_unique<Named>(QStringLiteral("late")));
        sessionText = QStringLiteral("during");
        sessionNumber = 2;
        EXPECT_NE(runmode::unattended(), unattendedBefore);
    }
    EXPECT_EQ(runmode::unattended(), unattendedBefore);
    EXPECT_EQ(greeters().get().hello(), QStringLiteral("fallback"));
    EXPECT_EQ(firstUsedLate().get().hello(), QStringLiteral("fallback")); // back to how it started
    EXPECT_EQ(sessionText, QStringLiteral("before"));
    EXPECT_EQ(sessionNumber, 1);
}
