// The online objects: each named like its field, with its components, hidden at start; the phrase panel's first
// run and the phrase buttons' send action.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/services/Random.h"
#include "engine/ui/UI.h"
#include "online/PhotonControl.h"
#include "online/SpeechControl.h"
#include "online/SpeechItemButton.h"
#include "scene/OnlineScene.h"
#include "tests/scene/SceneFixture.h"

namespace carrom::testing {
namespace {

// Checks the online part of the scene on a live engine. BuildWithOnline is the engine's scene
// builder: it lays the standard scene, adds the online objects under its Canvas and leaves their
// pointers in gBuilt, where the test bodies can reach them. The fixture makes a new engine for
// each of its tests, which refills gBuilt, so the pointers belong to the current test's engine.
// The tests that exercise behaviour change a flag, a text or a picture, run a frame and read what
// the components made of it.
scene::OnlineObjects gBuilt;

void BuildWithOnline(Scene& s) {
    // Has to come first: the Canvas that the online objects are hung under is looked up by name on
    // the next line and dereferenced without a check.
    scene::BuildStandardScene(s);
    gBuilt = scene::BuildOnlineObjects(s, &s.FindAny("Canvas")->transform);
}

class OnlineSceneTest : public ::testing::Test {
protected:
    OnlineSceneTest() {
        // A fixed seed, set before the engine exists, gives each test the same random sequence
        // from scene building onwards.
        Random::InitState(1);
        engine_ = std::make_unique<Engine>(BuildWithOnline);
        // A frame of zero length lets the components start up without moving game time on, so the
        // tests see the scene just after its start.
        engine_->Frame(0.0f);
    }
    GameObject* Find(const std::string& name) { return engine_->scene().FindAny(name); }

    // Declared before engine_ on purpose: members are destroyed in reverse order, so the engine
    // goes while its data folder still exists.
    TempDataFolder data_{"carrom-online-scene"};
    std::unique_ptr<Engine> engine_;
};

// Which components the name test asks for. The kinds overlap: kImageButton needs an Image and a
// Button, kPhrase needs both and a SpeechItemButton, and kPlain needs just the RectTransform that
// is asked of each object. Only presence is checked, so an extra component on an object does not
// fail the test.
enum Kind { kPlain, kText, kImage, kButton, kImageButton, kPhrase };

TEST_F(OnlineSceneTest, ObjectsCarryTheirNamesAndComponents) {
    const scene::OnlineObjects& o = gBuilt;
    struct Case {
        GameObject* object;
        const char* name;
        Kind kind;
    } cases[] = {
        {o.general_text, "general_text", kText},
        {o.local_player_indicator_white, "local_player_indicator_white", kImage},
        {o.local_player_indicator_black, "local_player_indicator_black", kImage},
        {o.ios_button, "ios_button", kButton},
        {o.counterGO, "counterGO", kPlain},
        {o.timerGO, "timerGO", kText},
        {o.shadowtimer_value, "shadowtimer_value", kText},
        {o.OpponentDisconnectedMenu, "OpponentDisconnectedMenu", kPlain},
        {o.photon_manager_status_text, "photon_manager_status_text", kText},
        {o.disconnect_leave_button, "disconnect_leave_button", kButton},
        {o.PhotonReplayMenu, "PhotonReplayMenu", kPlain},
        {o.PhotonGameWinnerText, "PhotonGameWinnerText", kText},
        {o.replay_Request_text, "replay_Request_text", kText},
        {o.replayrequestobjects, "replayrequestobjects", kPlain},
        {o.replay_yes_button, "replay_yes_button", kButton},
        {o.replay_no_button, "replay_no_button", kButton},
        {o.opponent_left_objects, "opponent_left_objects", kPlain},
        {o.replay_leave_button, "replay_leave_button", kButton},
        {o.speech_bubble_button, "speech_bubble_button", kImageButton},
        {o.speech_assets, "speech_assets", kImage},
        {o.cina_emoji_button, "cina_emoji_button", kPhrase},
        {o.gotlucky_emoji_button, "gotlucky_emoji_button", kPhrase},
        {o.greatshot_emoji_button, "greatshot_emoji_button", kPhrase},
        {o.regrests_emoji_button, "regrests_emoji_button", kPhrase},
        {o.speech_msg_receiverGO, "speech_msg_receiverGO", kPlain},
        {o.speech_msg_reciever_image, "speech_msg_reciever_image", kImage},
        {o.speech_msg_text, "speech_msg_text", kText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer ends the test here because the lines below dereference it; the EXPECT
        // checks record a failure and carry on with the next object.
        ASSERT_NE(c.object, nullptr);
        EXPECT_EQ(c.object->name, c.name);
        // Compares pointers, not names: if the lookup met another object of the same name first,
        // it would return that one and the check would fail.
        EXPECT_EQ(Find(c.name), c.object) << "the name is not unique in the scene";
        EXPECT_NE(c.object->GetComponent<RectTransform>(), nullptr);
        if (c.kind == kText) {
            EXPECT_NE(c.object->GetComponent<Text>(), nullptr);
        }
        if (c.kind == kImage || c.kind == kImageButton || c.kind == kPhrase) {
            EXPECT_NE(c.object->GetComponent<Image>(), nullptr);
        }
        if (c.kind == kButton || c.kind == kImageButton || c.kind == kPhrase) {
            EXPECT_NE(c.object->GetComponent<Button>(), nullptr);
        }
        if (c.kind == kPhrase) {
            EXPECT_NE(c.object->GetComponent<SpeechItemButton>(), nullptr);
        }
    }
    EXPECT_NE(o.speech_assets->GetComponent<SpeechControl>(), nullptr);
    // The button starts with the picture for opening the panel. The next check keeps the open and
    // close pictures apart, as a swap between equal names would show no change.
    EXPECT_EQ(o.speech_bubble_button->GetComponent<Image>()->sprite, o.speech_bubble_image);
    EXPECT_NE(o.speech_bubble_image, o.close_speech);
    // The controls sit where their groups show and hide them.
    EXPECT_EQ(o.timerGO->transform.parent(), &o.counterGO->transform);
    // Yes and no hang under the request group while leave hangs under the opponent-left group, so
    // switching one group leaves the other's buttons alone.
    EXPECT_EQ(o.replay_yes_button->transform.parent(), &o.replayrequestobjects->transform);
    EXPECT_EQ(o.replay_no_button->transform.parent(), &o.replayrequestobjects->transform);
    EXPECT_EQ(o.replay_leave_button->transform.parent(), &o.opponent_left_objects->transform);
    EXPECT_EQ(o.speech_msg_text->transform.parent(), &o.speech_msg_receiverGO->transform);
}

TEST_F(OnlineSceneTest, EverythingStartsHidden) {
    const scene::OnlineObjects& o = gBuilt;
    for (GameObject* go : {o.general_text, o.local_player_indicator_white, o.local_player_indicator_black, o.counterGO,
                           o.timerGO, o.shadowtimer_value, o.OpponentDisconnectedMenu, o.PhotonReplayMenu,
                           o.replayrequestobjects, o.opponent_left_objects, o.speech_bubble_button, o.speech_assets,
                           o.speech_msg_receiverGO}) {
        // Reads the object's own flag, so timerGO must be off itself and not merely sit under the
        // hidden counterGO.
        EXPECT_FALSE(go->activeSelf()) << go->name;
    }
    // Some of these texts, such as replay_Request_text, are not in the hidden list above, so an
    // empty string is what this test asks of them at the start.
    for (GameObject* go : {o.general_text, o.timerGO, o.shadowtimer_value, o.photon_manager_status_text,
                           o.replay_Request_text, o.PhotonGameWinnerText, o.speech_msg_text}) {
        EXPECT_EQ(go->GetComponent<Text>()->text, "") << go->name;
    }
}

// The status line is emptied, not hidden, when a message is over: its plate goes with the text.
TEST_F(OnlineSceneTest, TheStatusPlateShowsOnlyWithAMessage) {
    GameObject* status = gBuilt.general_text;
    // The object stays active through the whole test; only the Image's enabled flag may change.
    // Empty, filled and emptied again covers both directions, with a frame after each change for
    // the plate to follow the text.
    status->SetActive(true);
    engine_->Frame(Time::kFixedStep);
    EXPECT_FALSE(status->GetComponent<Image>()->enabled);
    status->GetComponent<Text>()->text = "message sent";
    engine_->Frame(Time::kFixedStep);
    EXPECT_TRUE(status->GetComponent<Image>()->enabled);
    status->GetComponent<Text>()->text = "";
    engine_->Frame(Time::kFixedStep);
    EXPECT_FALSE(status->GetComponent<Image>()->enabled);
}

// The return-wait count shows exactly while the wait for the opponent's turn runs.
TEST_F(OnlineSceneTest, TheWaitCountShowsWhileTheWaitRuns) {
    auto* photon = Find("PhotonController")->GetComponent<PhotonControl>();
    ASSERT_NE(photon, nullptr);
    GameObject* count = gBuilt.shadowtimer_value;
    // A frame with the flag still off comes first, to show that the controller's ordinary step
    // does not turn the count on by itself.
    engine_->Frame(Time::kFixedStep);
    EXPECT_FALSE(count->activeSelf());
    // The test sets nothing but the flag and never touches the count's own active state, so the
    // change seen after the next frame comes from the running scene.
    photon->shadowcounter_triggered = true;
    engine_->Frame(Time::kFixedStep);
    EXPECT_TRUE(count->activeSelf());
    photon->shadowcounter_triggered = false;
    engine_->Frame(Time::kFixedStep);
    EXPECT_FALSE(count->activeSelf());
}

TEST_F(OnlineSceneTest, PhraseButtonsCarryThePhrases) {
    const scene::OnlineObjects& o = gBuilt;
    struct Case {
        GameObject* button;
        const char* phrase;
    } cases[] = {{o.gotlucky_emoji_button, "I got lucky there!"},
                 {o.greatshot_emoji_button, "great shot!"},
                 {o.regrests_emoji_button, "i regret my last move!"},
                 {o.cina_emoji_button, "i didn't see that coming!"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.button->GetComponent<SpeechItemButton>()->textmsg, c.phrase) << c.button->name;
        // The label is what the player reads and textmsg is what gets sent, so both are held to
        // the same phrase.
        EXPECT_EQ(c.button->GetComponent<Button>()->Label(), c.phrase) << c.button->name;
    }
}

TEST_F(OnlineSceneTest, FirstRunOfThePanelPutsTheAndroidPictures) {
    const scene::OnlineObjects& o = gBuilt;
    auto* speech = o.speech_assets->GetComponent<SpeechControl>();
    struct Case {
        GameObject* button;
        GameObject* ref;
        std::string plain, android;
    } cases[] = {{o.cina_emoji_button, speech->cina_emoji_button, speech->cina_emoji, speech->cina_emoji_android},
                 {o.gotlucky_emoji_button, speech->gotlucky_emoji_button, speech->gotlucky_emoji,
                  speech->gotlucky_emoji_android},
                 {o.greatshot_emoji_button, speech->greatshot_emoji_button, speech->greatshot_emoji,
                  speech->greatshot_emoji_android},
                 {o.regrests_emoji_button, speech->regrests_emoji_button, speech->regrests_emoji,
                  speech->regrests_emoji_android}};
    // Before the panel has ever shown, the buttons carry the first set.
    for (const Case& c : cases) {
        // The panel keeps its own references to the buttons. They must be the very objects in
        // gBuilt, or the picture change would land on buttons that nobody sees.
        EXPECT_EQ(c.ref, c.button);
        EXPECT_FALSE(c.plain.empty());
        // With equal names in the two sets, the check after the panel opens would pass even if no
        // picture had been changed.
        EXPECT_NE(c.plain, c.android);
        EXPECT_EQ(c.button->GetComponent<Image>()->sprite, c.plain) << c.button->name;
    }
    o.speech_assets->SetActive(true);
    // Activation alone is not relied on: the panel gets a frame in which to run its first-time
    // work. The cases hold copies of the names, so the comparison uses the values from before that
    // frame.
    engine_->Frame(Time::kFixedStep);
    for (const Case& c : cases) EXPECT_EQ(c.button->GetComponent<Image>()->sprite, c.android) << c.button->name;
    // Only once: a picture put on a button later (by the chat itself) stays when the panel shows again.
    o.cina_emoji_button->GetComponent<Image>()->sprite = "other";
    // Hiding, a frame, showing and another frame make a full second opening. If the change ran at
    // each opening, "other" would be replaced by the android picture here.
    o.speech_assets->SetActive(false);
    engine_->Frame(Time::kFixedStep);
    o.speech_assets->SetActive(true);
    engine_->Frame(Time::kFixedStep);
    EXPECT_EQ(o.cina_emoji_button->GetComponent<Image>()->sprite, "other");
}

TEST_F(OnlineSceneTest, SendSpeechTextHandsTheButtonsPhraseToItsTarget) {
    const scene::OnlineObjects& o = gBuilt;
    std::vector<std::string> sent;
    for (GameObject* b : {o.gotlucky_emoji_button, o.greatshot_emoji_button, o.regrests_emoji_button,
                          o.cina_emoji_button}) {
        // All four buttons report to the same list, so a phrase sent by a button that was not
        // asked would show up in it. The target holds a reference to a local, so no send may
        // happen after the test body ends.
        b->GetComponent<SpeechItemButton>()->send_target = [&sent](const std::string& m) { sent.push_back(m); };
    }
    o.greatshot_emoji_button->GetComponent<SpeechItemButton>()->SendSpeechText();
    o.cina_emoji_button->GetComponent<SpeechItemButton>()->SendSpeechText();
    // Compares the whole list: two calls must give exactly two phrases, in the order of the calls.
    EXPECT_EQ(sent, (std::vector<std::string>{"great shot!", "i didn't see that coming!"}));
}

TEST(SpeechItemButtonTest, WithoutATargetNothingIsSent) {
    // Built alone, without a scene or game object, so sending must not depend on either when no
    // target is set.
    SpeechItemButton b;
    b.textmsg = "great shot!";
    EXPECT_NO_THROW(b.SendSpeechText());  // logs instead of calling an empty target
}

}  // namespace
}  // namespace carrom::testing
