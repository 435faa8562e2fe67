// Interop check of our save files against .NET's own BinaryFormatter (run under Mono by the C++ tests).
//   write CASE FILE   serialise the named case graph to FILE
//   check CASE FILE   deserialise FILE (classes bound by name, whatever the library name) and compare it,
//                     member by member and in its sharing, with the named case graph; exit 1 on a difference
// The case graphs must stay identical to the ones in InteropCases.cpp.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable] public class PlayerObject {
  public string displayname; public string playername; public string playertype; public string playerColour;
}
[Serializable] public class SPosition { public float x; public float y; public float z; }
[Serializable] public class Persistant_GameTracker {
  public List<string> pocketed_gotis = new List<string>(); public string shot_taker; public bool discpotted;
}
[Serializable] public class Version_info { public int version_code; }
[Serializable] public class Persistant {
  public bool photon_game; public string game_mode; public int owedwhitepieces; public int owedblackpieces;
  public int blackscore; public int whitescore; public int black_gamescore; public int white_gamescore;
  public List<SPosition> piece_locations; public bool boardrotation; public List<string> pieces;
  public List<bool> pocketed; public List<string> pocketer; public bool queencover; public bool loadnextgame;
  public PlayerObject player1; public PlayerObject player2; public PlayerObject currentplayer;
  public string who_covered; public List<Persistant_GameTracker> CurrentGameTracker;
  public Persistant_GameTracker pocketed_in_turn; public bool gamewon; public bool nextboardmenu;
  public bool replacementmode; public bool ai_break; public bool two_player; public bool flipboard;
  public bool extra_reset; public bool rotatehack;
}
[Serializable] public class VolumeMemory {
  public bool zenmode; public int board_style; public string player1_displayname; public string player2_displayname;
  public string game_mode; public float volume; public int ai_difficulty; public int controls_reminder;
  public bool ad_finished; public bool ad_already_played_recently; public int games_played; public int games_won;
  public bool asked_to_rate_game; public bool game_rated; public int expert_games_won; public int medium_games_won;
  public int beginner_games_won; public bool update_reset;
}

// Binds our class names from any library, including inside List`1[[Name, Library]] and Name[].
sealed class AnyLibraryBinder : SerializationBinder {
  const string ListPrefix = "System.Collections.Generic.List`1[[";
  public override Type BindToType(string assemblyName, string typeName) {
    if (typeName.StartsWith(ListPrefix)) {
      string argument = typeName.Substring(ListPrefix.Length, typeName.IndexOf(',') - ListPrefix.Length);
      Type element = Local(argument);
      return element == null ? null : typeof(List<>).MakeGenericType(element);
    }
    if (typeName.EndsWith("[]")) {
      Type element = Local(typeName.Substring(0, typeName.Length - 2));
      return element == null ? null : element.MakeArrayType();
    }
    return Local(typeName);
  }
  static Type Local(string name) {
    switch (name) {
      case "System.String": return typeof(string);
      case "System.Boolean": return typeof(bool);
      case "System.Int32": return typeof(int);
      case "System.Single": return typeof(float);
      case "PlayerObject": return typeof(PlayerObject);
      case "SPosition": return typeof(SPosition);
      case "Persistant_GameTracker": return typeof(Persistant_GameTracker);
      case "Version_info": return typeof(Version_info);
      case "Persistant": return typeof(Persistant);
      case "VolumeMemory": return typeof(VolumeMemory);
    }
    return null;
  }
}

static class Cases {
  // Computed strings are interned so that equal strings are one object, as in our writer.
  static string S(string s) { return string.Intern(s); }

  static PlayerObject Player(string name, string type, string colour) {
    var p = new PlayerObject(); p.playername = name; p.playertype = type; p.playerColour = colour; return p;
  }

  public static object Build(string name) {
    switch (name) {
      case "version": { var v = new Version_info(); v.version_code = 2; return v; }
      case "settings_empty": return new VolumeMemory();
      case "settings_full": {
        var s = new VolumeMemory();
        s.zenmode = true; s.board_style = 1;
        s.player1_displayname = "J\u00f6rg \u65e5\u672c \u2713";
        s.player2_displayname = "J\u00f6rg \u65e5\u672c \u2713";  // the same (interned) string object
        s.game_mode = S(new string('a', 130) + "\U0001F600");
        s.volume = 0.1f; s.ai_difficulty = 2; s.controls_reminder = 1; s.ad_finished = true;
        s.ad_already_played_recently = false; s.games_played = 300; s.games_won = -1; s.asked_to_rate_game = true;
        s.game_rated = false; s.expert_games_won = 0x01020304; s.medium_games_won = 5; s.beginner_games_won = 6;
        s.update_reset = true;
        return s;
      }
      case "match_fresh": return new Persistant();
      case "match_full": return Match(19, 40, false);
      case "match_long": return Match(300, 300, true);
      case "match_capacity": return CapacityMatch();
    }
    throw new ArgumentException("unknown case " + name);
  }

  static Persistant Match(int pieceCount, int turns, bool longForm) {
    var m = new Persistant();
    m.owedwhitepieces = 1; m.owedblackpieces = 0; m.blackscore = 3; m.whitescore = 4;
    m.black_gamescore = 7; m.white_gamescore = 12; m.queencover = true; m.ai_break = true; m.flipboard = true;
    m.player1 = Player("player1", "player", "white");
    m.player2 = Player("AI", "AI", "black");
    m.currentplayer = m.player1;
    m.who_covered = "white";
    m.piece_locations = new List<SPosition>(); m.pieces = new List<string>();
    m.pocketed = new List<bool>(); m.pocketer = new List<string>();
    for (int i = 0; i < pieceCount; i++) {
      var p = new SPosition();
      p.x = -4.5f + 0.5f * (i % 19); p.y = i % 5 == 0 ? -0.0f : 0.1f; p.z = 3.25f - 0.25f * (i % 13);
      m.piece_locations.Add(p);
      m.pieces.Add(longForm && i == 7 ? S(new string('b', 20000)) : S((i % 2 == 0 ? "White" : "Black") + i));
      m.pocketed.Add(i % 4 == 1);
      if (longForm) m.pocketer.Add(null);
      else m.pocketer.Add(i % 4 == 1 ? (i % 8 == 1 ? "player1" : "AI") : "");
    }
    m.CurrentGameTracker = new List<Persistant_GameTracker>();
    for (int t = 0; t < turns; t++) {
      var g = new Persistant_GameTracker();
      if (t % 3 == 0) g.pocketed_gotis.Add(S((t % 2 == 0 ? "White" : "Black") + (t % 19)));
      if (t % 7 == 0) g.pocketed_gotis.Add("Queen");
      if (t == 3) g.pocketed_gotis = null;
      g.shot_taker = t % 5 == 0 ? "white" : (t % 5 == 1 ? "black" : null);
      g.discpotted = t % 11 == 5;
      m.CurrentGameTracker.Add(g);
    }
    m.pocketed_in_turn = m.CurrentGameTracker[turns - 1];
    return m;
  }

  // Lists as the game mutates them: capacity beyond the size, removed entries, cleared lists.
  static Persistant CapacityMatch() {
    var m = new Persistant();
    m.pieces = new List<string>(64);
    m.pieces.Add("Queen"); m.pieces.Add("White1"); m.pieces.Add(null); m.pieces.Add("Black1");
    m.pieces.RemoveAt(1);
    m.pocketed = new List<bool>(100);
    m.pocketed.Add(true); m.pocketed.Add(false); m.pocketed.Add(true);
    m.pocketer = new List<string>();
    m.pocketer.Add("a"); m.pocketer.Add("b"); m.pocketer.Clear();
    m.piece_locations = new List<SPosition>(10);
    var p = new SPosition(); p.x = 1.5f; p.y = -2f; p.z = 0.25f;
    m.piece_locations.Add(p); m.piece_locations.Add(p);
    m.CurrentGameTracker = new List<Persistant_GameTracker>(10);
    for (int t = 0; t < 3; t++) m.CurrentGameTracker.Add(new Persistant_GameTracker());
    m.CurrentGameTracker[1].pocketed_gotis.Add("Queen");
    m.pocketed_in_turn = m.CurrentGameTracker[1];
    m.player1 = Player("player1", "player", "black");
    m.player2 = Player("player2", "player", "white");
    m.currentplayer = m.player2;
    m.two_player = true;
    return m;
  }

  // The sharing each case must keep; returns a description of the first broken rule, or null.
  public static string CheckSharing(string name, object o) {
    var m = o as Persistant;
    if (m == null) return null;
    if (name == "match_full" || name == "match_long") {
      if (!ReferenceEquals(m.currentplayer, m.player1)) return "currentplayer is not player1";
      if (ReferenceEquals(m.player1, m.player2)) return "player1 is player2";
      if (!ReferenceEquals(m.pocketed_in_turn, m.CurrentGameTracker[m.CurrentGameTracker.Count - 1]))
        return "pocketed_in_turn is not the last turn";
      if (ReferenceEquals(m.CurrentGameTracker[0], m.CurrentGameTracker[1])) return "turns 0 and 1 are one record";
    }
    if (name == "match_capacity") {
      if (!ReferenceEquals(m.currentplayer, m.player2)) return "currentplayer is not player2";
      if (!ReferenceEquals(m.pocketed_in_turn, m.CurrentGameTracker[1])) return "pocketed_in_turn is not turn 1";
      if (!ReferenceEquals(m.piece_locations[0], m.piece_locations[1])) return "the two positions are not one record";
    }
    return null;
  }
}

static class Program {
  static string Compare(object want, object got, string path) {
    if (want == null || got == null)
      return want == got ? null : path + ": " + (want == null ? "null" : "a value") + " expected, found " + (got == null ? "null" : "a value");
    Type type = want.GetType();
    if (got.GetType() != type) return path + ": type " + got.GetType() + ", expected " + type;
    if (type == typeof(float)) {
      int a = BitConverter.ToInt32(BitConverter.GetBytes((float)want), 0);
      int b = BitConverter.ToInt32(BitConverter.GetBytes((float)got), 0);
      return a == b ? null : path + ": " + got + ", expected " + want;
    }
    if (type == typeof(string) || type.IsPrimitive)
      return want.Equals(got) ? null : path + ": '" + got + "', expected '" + want + "'";
    if (want is IList) {
      var w = (IList)want; var g = (IList)got;
      if (w.Count != g.Count) return path + ": " + g.Count + " entries, expected " + w.Count;
      for (int i = 0; i < w.Count; i++) {
        string d = Compare(w[i], g[i], path + "[" + i + "]");
        if (d != null) return d;
      }
      return null;
    }
    foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Instance)) {
      string d = Compare(field.GetValue(want), field.GetValue(got), path + "." + field.Name);
      if (d != null) return d;
    }
    return null;
  }

  static int Main(string[] args) {
    if (args.Length != 3 || (args[0] != "write" && args[0] != "check")) {
      Console.Error.WriteLine("usage: write|check CASE FILE");
      return 2;
    }
    object expected = Cases.Build(args[1]);
    if (args[0] == "write") {
      using (var stream = File.Create(args[2])) new BinaryFormatter().Serialize(stream, expected);
      return 0;
    }
    var formatter = new BinaryFormatter();
    formatter.Binder = new AnyLibraryBinder();
    object got;
    using (var stream = File.OpenRead(args[2])) {
      got = formatter.Deserialize(stream);
      if (stream.Position != stream.Length) {
        Console.Error.WriteLine("the formatter stopped at byte " + stream.Position + " of " + stream.Length);
        return 1;
      }
    }
    string difference = Compare(expected, got, expected.GetType().Name) ?? Cases.CheckSharing(args[1], got);
    if (difference != null) {
      Console.Error.WriteLine(difference);
      return 1;
    }
    Console.WriteLine("ok");
    return 0;
  }
}
