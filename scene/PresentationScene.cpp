// Builds the presentation part of the standard scene: where the lights hang, what the room holds, which objects
// are the two board designs and where the presentation components sit.
#include "scene/PresentationScene.h"

#include "core/Common.h"
#include "presentation/BoardFraming.h"
#include "scene/Build.h"
#include "scene/SceneConstants.h"
#include "presentation/CameraPan.h"
#include "presentation/Clock.h"
#include "presentation/DifficultyUpdater.h"
#include "presentation/Framehitsound.h"
#include "presentation/PinchZoom.h"
#include "presentation/TouchCamera.h"
#include "presentation/lightchanger.h"
#include "engine/audio/Audio.h"
#include "engine/math/Color.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace carrom::scene {

namespace {

// Room measures in board units (0.267 a centimetre): the floor lies 73 cm below the playing surface, the room is
// 4.5 m square and 2.7 m high.
constexpr float kFloorTop = -19.5f;
constexpr float kRoomHalf = 60.0f;
constexpr float kRoomHeight = 72.0f;
constexpr float kCeiling = kFloorTop + kRoomHeight;
constexpr float kBackdropRadius = 140.0f;  // beyond the room's corners, so the walls hide it while the room is shown

const char* const kRails[4] = {"RailTop", "RailBottom", "RailLeft", "RailRight"};

using Params = std::map<std::string, float>;

Transform* Parent(GameObject* go) { return go ? &go->transform : nullptr; }

GameObject* Box(Scene& s, const std::string& name, GameObject* parent, const Vector3& position, const Vector3& size,
                const Color& color, const std::string& material) {
    return Visual(Make(s, name, Parent(parent), position), "box", color, material,
                  {{"sx", size.x}, {"sy", size.y}, {"sz", size.z}});
}

// Another look of an existing visual: the same shape and place under a new parent, with its own material.
GameObject* CopyVisual(Scene& s, const GameObject* source, const std::string& name, GameObject* parent,
                       const Vector3& localPosition, const Material* material = nullptr) {
    auto* f = source->GetComponent<MeshFilter>();
    auto* r = source->GetComponent<MeshRenderer>();
    GameObject* go = Make(s, name, Parent(parent), localPosition);
    go->transform.SetLocalScale(source->transform.localScale());
    Visual(go, f->mesh, (material ? *material : r->material).color, (material ? *material : r->material).name, f->params);
    return go;
}

void BuildLights(Scene& s) {
    GameObject* sun = Make(s, "Directional Light", nullptr, Vector3(0, 20, 0));
    sun->transform.SetRotation(Quaternion::Euler(25, 0, 0));  // the room's lighting; the zen choice turns it
    auto* l = sun->AddComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = 0.9f;
    l->shadows = true;

    // The light over the board: the room and zen choices set its strength, and it turns red as a placement warning.
    GameObject* area = Make(s, "Area Light", nullptr, Vector3(0, 16, 0));
    area->transform.SetRotation(Quaternion::Euler(90, 0, 0));  // straight down
    auto* a = area->AddComponent<Light>();
    a->type = LightType::Spot;
    a->color = Color(1.0f, 0.96f, 0.9f);
    a->intensity = 7.8f;
    a->spotAngle = 80;
    a->range = 40;
    area->AddComponent<lightchanger>();
}

void BuildFurniture(Scene& s, GameObject* room) {
    const Color wood(0.42f, 0.26f, 0.15f), darkWood(0.3f, 0.2f, 0.14f);
    // The carrom table: a top just under the board's plywood, on four legs.
    Box(s, "Table", room, Vector3(0, -2.5f, 0), Vector3(30, 3, 30), darkWood, "table");
    float legHeight = -4.0f - kFloorTop;
    for (int i = 0; i < 4; ++i) {
        float x = (i % 2 ? 1 : -1) * 12.5f, z = (i < 2 ? -1 : 1) * 12.5f;
        Box(s, "TableLeg" + std::to_string(i + 1), room, Vector3(x, kFloorTop + legHeight / 2, z),
            Vector3(2.4f, legHeight, 2.4f), darkWood, "table");
    }
    // A stool at each player's side.
    for (int i = 0; i < 2; ++i) {
        float z = i ? 24.0f : -24.0f;
        GameObject* stool = Box(s, "Stool" + std::to_string(i + 1), room, Vector3(0, -7.6f, z), Vector3(10, 1.2f, 10),
                                wood, "wood_warm");
        Box(s, "StoolStand", stool, Vector3(0, -6.0f, 0), Vector3(2, 10.8f, 2), darkWood, "table");
    }
    // A low cabinet against the far wall, the clock above it.
    Box(s, "Cabinet", room, Vector3(0, kFloorTop + 8, kRoomHalf - 4.5f), Vector3(40, 16, 8), wood, "wood_warm");

    // A shelf of books on the right-hand wall.
    GameObject* shelf = Visual(Make(s, "Shelf", &room->transform, Vector3(kRoomHalf - 3.5f, 14, 8)), "shelf", wood,
                               "wood_warm", {{"sx", 7}, {"sy", 1}, {"sz", 34}});
    const Color spines[5] = {{0.55f, 0.14f, 0.1f}, {0.16f, 0.3f, 0.22f}, {0.7f, 0.55f, 0.25f}, {0.2f, 0.22f, 0.4f},
                             {0.5f, 0.3f, 0.2f}};
    float z = -14.0f;
    for (int i = 0; i < 10; ++i) {
        float w = 1.4f + 0.3f * (i % 3), h = 6.0f + 1.1f * (i % 4);
        Box(s, "Book" + std::to_string(i + 1), shelf, Vector3(0, 0.5f + h / 2, z + w / 2), Vector3(5, h, w),
            spines[i % 5], "book");
        z += w + 0.2f;
    }

    // A window on the left-hand wall, daylight behind it.
    GameObject* window = Visual(Make(s, "Window", &room->transform, Vector3(-kRoomHalf + 0.8f, 20, -4)), "window_frame",
                                Color(0.9f, 0.86f, 0.78f), "window_frame", {{"sx", 30}, {"sy", 24}, {"sz", 1.5f}});
    window->transform.SetLocalRotation(Quaternion::Euler(0, 90, 0));  // facing into the room
    Box(s, "WindowPane", window, Vector3(0, 0, 0.4f), Vector3(28, 22, 0.2f), Color(0.72f, 0.84f, 0.95f), "window_sky");

    // The lamp hanging over the table.
    float shadeY = 33.0f;
    Box(s, "LampCord", room, Vector3(0, (shadeY + kCeiling) / 2, 0), Vector3(0.15f, kCeiling - shadeY, 0.15f),
        Color(0.1f, 0.1f, 0.1f), "cord");
    Visual(Make(s, "LampShade", &room->transform, Vector3(0, shadeY, 0)), "lamp_shade", Color(0.86f, 0.62f, 0.32f),
           "lamp_shade", {{"radius", 5}, {"height", 3.5f}});
    GameObject* lamp = Make(s, "Lamp", &room->transform, Vector3(0, shadeY - 2, 0));
    auto* pl = lamp->AddComponent<Light>();
    pl->type = LightType::Point;
    pl->color = Color(1.0f, 0.88f, 0.7f);
    pl->intensity = 0.6f;
    pl->range = 80;
}

void BuildClock(Scene& s, GameObject* room) {
    // The face looks into the room along its own +z, so the hands' turns about z run clockwise to the player.
    GameObject* face = Visual(Make(s, "Clock", &room->transform, Vector3(0, 26, kRoomHalf - 0.6f)), "clock_face",
                              Color(0.95f, 0.92f, 0.85f), "clock_face", {{"radius", 4.5f}, {"depth", 0.6f}});
    face->transform.SetLocalRotation(Quaternion::Euler(0, 180, 0));
    auto hand = [&](const char* name, float z, float length, float width, const Color& c) {
        return Visual(Make(s, name, &face->transform, Vector3(0, 0, z)), "clock_hand", c, "clock_hand",
                      {{"length", length}, {"width", width}});
    };
    auto* clock = face->AddComponent<Clock>();
    clock->pointerHours = hand("HourHand", 0.35f, 2.6f, 0.35f, Color(0.12f, 0.1f, 0.08f));
    clock->pointerMinutes = hand("MinuteHand", 0.45f, 3.7f, 0.25f, Color(0.12f, 0.1f, 0.08f));
    clock->pointerSeconds = hand("SecondHand", 0.55f, 3.9f, 0.1f, Color(0.7f, 0.12f, 0.08f));
}

void BuildRoom(Scene& s) {
    GameObject* room = Make(s, "Room", nullptr, Vector3::zero());
    Visual(Make(s, "RoomShell", &room->transform, Vector3(0, kFloorTop + kRoomHeight / 2, 0)), "room",
           Color(0.86f, 0.78f, 0.64f), "plaster", {{"sx", 2 * kRoomHalf}, {"sy", kRoomHeight}, {"sz", 2 * kRoomHalf}});
    Box(s, "Floor", room, Vector3(0, kFloorTop - 0.5f, 0), Vector3(2 * kRoomHalf, 1, 2 * kRoomHalf),
        Color(0.45f, 0.3f, 0.18f), "floor_wood");
    Box(s, "Rug", room, Vector3(0, kFloorTop + 0.1f, 0), Vector3(56, 0.2f, 56), Color(0.55f, 0.17f, 0.12f), "rug");
    BuildFurniture(s, room);
    BuildClock(s, room);

    // Shown when the room is hidden: plain and calm, and always there behind the room's walls.
    Visual(Make(s, "ZenBackdrop", nullptr, Vector3::zero()), "zen_backdrop", Color(0.66f, 0.72f, 0.7f), "zen",
           {{"radius", kBackdropRadius}});
    // Its ground, raked sand round the table; a little below the room's floor, which hides it while shown.
    Visual(Make(s, "ZenFloor", nullptr, Vector3(0, kFloorTop - 0.3f, 0)), "zen_floor", Color(0.94f, 0.83f, 0.62f), "zen",
           {{"radius", 130.0f}});
}

void BuildBoardDesigns(Scene& s) {
    // The board keeps its collider; its look moves to a child so the two designs can be swapped.
    GameObject* board = s.FindAny("Board");
    CopyVisual(s, board, "OG_board_design", board, Vector3::zero());
    board->GetComponent<MeshRenderer>()->enabled = false;
    Material artisanBoard{"artisan_board", Color(0.82f, 0.58f, 0.34f), "", 0.5f};
    CopyVisual(s, board, "Artisan_board_design", board, Vector3::zero(), &artisanBoard)->SetActive(false);

    // Likewise the rails keep their colliders; each design's rails are visual copies under the frame.
    GameObject* frame = s.FindAny("Frame");
    GameObject* og = Make(s, "OG_Board_frame", &frame->transform, Vector3::zero());
    GameObject* artisan = Make(s, "Artisan_Board_frame", &frame->transform, Vector3::zero());
    Material artisanFrame{"artisan_frame", Color(0.24f, 0.1f, 0.06f), "", 0.6f};
    for (const char* name : kRails) {
        GameObject* rail = frame->transform.Find(name)->gameObject;
        Vector3 at = rail->transform.localPosition();
        CopyVisual(s, rail, std::string("OG_") + name, og, at);
        CopyVisual(s, rail, std::string("Artisan_") + name, artisan, at, &artisanFrame);
        rail->GetComponent<MeshRenderer>()->enabled = false;
    }
    artisan->SetActive(false);
}

void BuildFrameSounds(Scene& s) {
    GameObject* frame = s.FindAny("Frame");
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 2; ++i) {  // striker hits, piece hits
        auto* a = frame->AddComponent<AudioSource>();
        a->clip.name = "frame_hit";
        sources.push_back(a);
    }
    // A hit reaches the rail's own collider, so each rail listens and plays the frame's sources.
    for (const char* name : kRails) {
        auto* sound = frame->transform.Find(name)->gameObject->AddComponent<Framehitsound>();
        sound->audios = sources;
    }
}

void AttachCameraControls(Scene& s) {
    s.FindAny("Sphere")->AddComponent<CameraPan>();
    GameObject* cam = s.FindAny("Main Camera");
    cam->AddComponent<PinchZoom>();
    auto* framing = cam->AddComponent<BoardFraming>();
    framing->boardHalf = kSurfaceHalf + kRailWidth;
    framing->topY = kSurfaceY + kRailHeight;
    framing->bottomY = kSurfaceY - kBoardThickness;
    framing->cameraPitch = PinchZoom::kRestingPitch;
    // The scene's camera is a perspective one: the orthographic touch control is present but off.
    auto* touch = cam->AddComponent<TouchCamera>();
    touch->m_OrthographicCamera = cam->GetComponent<Camera>();
    touch->enabled = false;
}

DifficultyUpdater* AddChoice(Scene& s, Dropdown* dropdown, const char* action, void (DifficultyUpdater::*method)()) {
    auto* d = dropdown->gameObject->AddComponent<DifficultyUpdater>();
    d->Room_ = s.FindAny("Room");
    d->directional_light = s.FindAny("Directional Light")->GetComponent<Light>();
    d->area_light = s.FindAny("Area Light")->GetComponent<Light>();
    d->OG_board_design = s.FindAny("OG_board_design");
    d->OG_Board_frame = s.FindAny("OG_Board_frame");
    d->Artisan_board_design = s.FindAny("Artisan_board_design");
    d->Artisan_Board_frame = s.FindAny("Artisan_Board_frame");
    dropdown->onValueChanged.AddListener(action, [d, method] { (d->*method)(); });
    return d;
}

}  // namespace

void BuildPresentation(Scene& s) {
    BuildLights(s);
    BuildRoom(s);
    BuildBoardDesigns(s);
    BuildFrameSounds(s);
    AttachCameraControls(s);
}

DifficultyUpdater* AddRoomChoice(Scene& s, Dropdown* dropdown) {
    return AddChoice(s, dropdown, "DifficultyUpdater.UpdateRoomSelection", &DifficultyUpdater::UpdateRoomSelection);
}

DifficultyUpdater* AddBoardChoice(Scene& s, Dropdown* dropdown) {
    return AddChoice(s, dropdown, "DifficultyUpdater.UpdateBoardSelection", &DifficultyUpdater::UpdateBoardSelection);
}

}  // namespace carrom::scene
