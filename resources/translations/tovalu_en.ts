<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AppDelegate</name>
    <message>
        <source>一次最多打开 %1 个路径，其余 %2 个未打开</source>
        <translation>At most %1 paths open at a time; the other %2 were not opened</translation>
    </message>
    <message>
        <source>无法打开“%1”：文件或文件夹不存在</source>
        <translation>Cannot open “%1”: no such file or folder</translation>
    </message>
</context>
<context>
    <name>AppVersionViewController</name>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>有新版本更新</source>
        <translation>A new version is available</translation>
    </message>
    <message>
        <source>更新内容：

 </source>
        <translation>What&apos;s new:

 </translation>
    </message>
    <message>
        <source>暂无版本信息</source>
        <translation>No version information</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>有新版本 %1 更新</source>
        <translation>New version %1</translation>
    </message>
    <message>
        <source>已与 Linux 版的最新构建比较（本机构建 %1）</source>
        <translation>Compared with the newest Linux build (this build: %1)</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>由软件包管理器更新</source>
        <translation>Updated by your package manager</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Binding</name>
    <message>
        <source>鼠标后退键</source>
        <translation>Mouse Back</translation>
    </message>
    <message>
        <source>鼠标前进键</source>
        <translation>Mouse Forward</translation>
    </message>
    <message>
        <source>鼠标中键</source>
        <translation>Middle Button</translation>
    </message>
    <message>
        <source>滚轮向上</source>
        <translation>Wheel Up</translation>
    </message>
    <message>
        <source>滚轮向下</source>
        <translation>Wheel Down</translation>
    </message>
    <message>
        <source>滚轮向左</source>
        <translation>Wheel Left</translation>
    </message>
    <message>
        <source>滚轮向右</source>
        <translation>Wheel Right</translation>
    </message>
</context>
<context>
    <name>BindingRecorder</name>
    <message>
        <source>请按下新的快捷键，或鼠标侧键、中键、滚轮（Esc 取消）</source>
        <translation>Press the new shortcut, a mouse side or middle button, or turn the wheel (Esc cancels)</translation>
    </message>
</context>
<context>
    <name>BlockList</name>
    <message>
        <source>已有这条屏蔽规则：%1</source>
        <translation>The block list already has this rule: %1</translation>
    </message>
    <message>
        <source>这条屏蔽规则已不存在</source>
        <translation>This block rule no longer exists</translation>
    </message>
</context>
<context>
    <name>BlockListFile</name>
    <message>
        <source>第 %1 行：%2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>超过 %1 个字符</source>
        <translation>longer than %1 characters</translation>
    </message>
    <message>
        <source>不是有效的 UTF-8 文本</source>
        <translation>not valid UTF-8 text</translation>
    </message>
    <message>
        <source>文件不是 UTF-8 文本（含有 NUL 字节，可能是没有字节顺序标记的 UTF-16）：请另存为 UTF-8</source>
        <translation>the file is not UTF-8 text (it holds NUL bytes: UTF-16 without a byte order mark, perhaps); save it as UTF-8</translation>
    </message>
</context>
<context>
    <name>BlockListViewController</name>
    <message>
        <source>添加…</source>
        <translation>Add…</translation>
    </message>
    <message>
        <source>编辑…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>导入…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>屏蔽设置</source>
        <translation>Block List</translation>
    </message>
    <message>
        <source>每行一条规则：普通文字屏蔽含有它的弹幕（不分大小写和全半角），/正则表达式/ 屏蔽匹配的弹幕，user:ID 屏蔽该用户的弹幕。</source>
        <translation>One rule per line: plain text blocks comments containing it (ignoring letter case and full/half width), /regular expression/ blocks comments it matches, user:ID blocks that sender&apos;s comments.</translation>
    </message>
    <message>
        <source>文字、/正则表达式/ 或 user:用户ID</source>
        <translation>Text, /regular expression/ or user:ID</translation>
    </message>
    <message>
        <source>如：剧透</source>
        <translation>e.g. spoiler</translation>
    </message>
    <message>
        <source>添加屏蔽规则</source>
        <translation>Add Block Rule</translation>
    </message>
    <message>
        <source>编辑屏蔽规则</source>
        <translation>Edit Block Rule</translation>
    </message>
    <message>
        <source>导出屏蔽列表</source>
        <translation>Export Block List</translation>
    </message>
    <message>
        <source>导入屏蔽列表</source>
        <translation>Import Block List</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>弹幕屏蔽列表.txt</source>
        <translation>danmaku block list.txt</translation>
    </message>
    <message>
        <source>导入失败：%1</source>
        <translation>Import failed: %1</translation>
    </message>
    <message>
        <source>已导入 %1 条新规则</source>
        <translation>Imported %1 new rules</translation>
    </message>
    <message>
        <source>，%1 行未导入：</source>
        <translation>; %1 lines not imported:</translation>
    </message>
    <message>
        <source>导出失败：%1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>已导出 %1 条规则到 %2</source>
        <translation>Exported %1 rules to %2</translation>
    </message>
    <message>
        <source>正在读写文件…</source>
        <translation>Reading or writing the file…</translation>
    </message>
    <message>
        <source>……另有 %1 行</source>
        <translation>… and %1 more lines</translation>
    </message>
</context>
<context>
    <name>BlockRule</name>
    <message>
        <source>屏蔽规则为空</source>
        <translation>the block rule is empty</translation>
    </message>
    <message>
        <source>屏蔽规则过长（%1 个字符，最多 %2 个）</source>
        <translation>the block rule is too long (%1 characters, at most %2)</translation>
    </message>
    <message>
        <source>屏蔽规则不能包含换行</source>
        <translation>a block rule cannot contain a line break</translation>
    </message>
    <message>
        <source>正则表达式为空：%1</source>
        <translation>the regular expression is empty: %1</translation>
    </message>
    <message>
        <source>正则表达式无效：%1（第 %2 个字符处：%3）</source>
        <translation>invalid regular expression: %1 (at character %2: %3)</translation>
    </message>
    <message>
        <source>“user:” 后缺少用户 ID</source>
        <translation>a user ID is missing after “user:”</translation>
    </message>
    <message>
        <source>屏蔽规则含有控制字符（U+%1）</source>
        <translation>the block rule holds a control character (U+%1)</translation>
    </message>
    <message>
        <source>屏蔽规则含有无效的字符（单独的代理项）</source>
        <translation>the block rule holds an invalid character (a lone surrogate)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>用法：tovalu [选项] [文件或文件夹...]
播放本地的视频，并显示与之同步的弹幕。

选项：
  -h, --help        显示本说明
  -v, --version     显示版本
  --fullscreen      以全屏开始
  --new-instance    另开一个播放器，而不是交给已在运行的播放器

文件和文件夹像拖入窗口一样加入播放列表。已有播放器在运行时，
它们交给那个播放器，窗口来到前面。
</source>
        <translation>Usage: tovalu [options] [file or folder...]
Plays local videos with danmaku in step with them.

Options:
  -h, --help        shows this text
  -v, --version     shows the version
  --fullscreen      starts in full screen
  --new-instance    starts another player instead of handing over to the running one

Files and folders join the play list as a drop on the window does. While a player
runs, they go to that player, and its window comes to the front.
</translation>
    </message>
    <message>
        <source>未知的选项：%1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <source>用法见 tovalu --help</source>
        <translation>See tovalu --help for the usage</translation>
    </message>
</context>
<context>
    <name>DanmakuAligner</name>
    <message>
        <source>两个来源相同的弹幕太少，无法对齐</source>
        <translation>The two sources share too few comments to align</translation>
    </message>
    <message>
        <source>%1，匹配 %2 条</source>
        <translation>%1, %2 comments matched</translation>
    </message>
    <message>
        <source>；%1 起 %2</source>
        <translation>; from %1: %2</translation>
    </message>
</context>
<context>
    <name>DanmakuError</name>
    <message>
        <source>弹幕解析错误</source>
        <translation>The danmaku could not be read</translation>
    </message>
</context>
<context>
    <name>DanmakuFilter</name>
    <message>
        <source>已加载 %1 条弹幕，屏蔽 %2 条</source>
        <translation>Loaded %1 comments, %2 blocked</translation>
    </message>
</context>
<context>
    <name>DanmakuSegmentModel</name>
    <message>
        <source>起始时间</source>
        <translation>From</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
</context>
<context>
    <name>DanmakuSettingViewController</name>
    <message>
        <source>弹幕字体大小</source>
        <translation>Danmaku font size</translation>
    </message>
    <message>
        <source>弹幕速度</source>
        <translation>Danmaku speed</translation>
    </message>
    <message>
        <source>弹幕透明度</source>
        <translation>Danmaku opacity</translation>
    </message>
    <message>
        <source>显示区域</source>
        <translation>Display area</translation>
    </message>
    <message>
        <source>弹幕密度</source>
        <translation>Danmaku density</translation>
    </message>
    <message>
        <source>弹幕开关</source>
        <translation>Show danmaku</translation>
    </message>
    <message>
        <source>弹幕偏移时间</source>
        <translation>Danmaku offset</translation>
    </message>
    <message>
        <source>搜索弹幕</source>
        <translation>Search danmaku</translation>
    </message>
    <message>
        <source>加载本地弹幕...</source>
        <translation>Load local danmaku...</translation>
    </message>
    <message>
        <source>屏</source>
        <translation> of the screen</translation>
    </message>
    <message>
        <source>满屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>重新匹配弹幕</source>
        <translation>Match Danmaku Again</translation>
    </message>
    <message>
        <source>显示滚动弹幕</source>
        <translation>Show scrolling danmaku</translation>
    </message>
    <message>
        <source>显示顶部弹幕</source>
        <translation>Show top danmaku</translation>
    </message>
    <message>
        <source>显示底部弹幕</source>
        <translation>Show bottom danmaku</translation>
    </message>
    <message>
        <source>显示彩色弹幕</source>
        <translation>Show coloured danmaku</translation>
    </message>
    <message>
        <source>合并重复弹幕</source>
        <translation>Merge repeated danmaku</translation>
    </message>
    <message>
        <source>屏蔽设置</source>
        <translation>Block List</translation>
    </message>
    <message>
        <source>弹幕来源...</source>
        <translation>Danmaku Sources...</translation>
    </message>
    <message>
        <source>防挡字幕</source>
        <translation>Keep danmaku off subtitles</translation>
    </message>
    <message>
        <source>弹幕密度曲线</source>
        <translation>Danmaku density curve</translation>
    </message>
</context>
<context>
    <name>DanmakuSource</name>
    <message>
        <source>剧集</source>
        <translation>Episode</translation>
    </message>
    <message>
        <source>视频旁的文件</source>
        <translation>File beside the video</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>网址</source>
        <translation>Address</translation>
    </message>
</context>
<context>
    <name>DanmakuSourceList</name>
    <message>
        <source>第 %1 个来源：%2</source>
        <translation>Source %1: %2</translation>
    </message>
</context>
<context>
    <name>DanmakuSourceMemory</name>
    <message>
        <source>使用上一集的偏移？（%1：%2）</source>
        <translation>Use the offsets of the previous episode? (%1: %2)</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>DanmakuSourceModel</name>
    <message>
        <source>来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>条数</source>
        <translation>Comments</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>分段</source>
        <translation>Segments</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>，显示 %1</source>
        <translation>, %1 shown</translation>
    </message>
    <message>
        <source>，屏蔽 %1</source>
        <translation>, %1 blocked</translation>
    </message>
    <message>
        <source>自动对齐：%1</source>
        <translation>Alignment: %1</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>DanmakuSourcesPresenter</name>
    <message>
        <source>添加弹幕源</source>
        <translation>Add Danmaku Source</translation>
    </message>
    <message>
        <source>剧集 %1</source>
        <translation>Episode %1</translation>
    </message>
    <message>
        <source>添加网址</source>
        <translation>Add Address</translation>
    </message>
    <message>
        <source>弹幕文件的 http(s) 地址（XML 或 JSON）：</source>
        <translation>The http(s) address of a danmaku file (XML or JSON):</translation>
    </message>
    <message>
        <source>只能添加 http 或 https 地址</source>
        <translation>Only http and https addresses can be added</translation>
    </message>
    <message>
        <source>弹幕偏移</source>
        <translation>Danmaku Offset</translation>
    </message>
</context>
<context>
    <name>DanmakuSourcesViewController</name>
    <message>
        <source>弹幕来源</source>
        <translation>Danmaku Sources</translation>
    </message>
    <message>
        <source>所选来源的偏移：</source>
        <translation>Offset of the selected source:</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>搜索添加…</source>
        <translation>Add by Search…</translation>
    </message>
    <message>
        <source>添加文件…</source>
        <translation>Add File…</translation>
    </message>
    <message>
        <source>添加网址…</source>
        <translation>Add Address…</translation>
    </message>
    <message>
        <source>自动对齐</source>
        <translation>Align Automatically</translation>
    </message>
    <message>
        <source>应用对齐</source>
        <translation>Apply Alignment</translation>
    </message>
    <message>
        <source>正在对齐…</source>
        <translation>Aligning…</translation>
    </message>
    <message>
        <source>正在加载 %1 个来源…</source>
        <translation>Loading %1 source(s)…</translation>
    </message>
    <message>
        <source>还没有弹幕来源</source>
        <translation>No danmaku sources yet</translation>
    </message>
    <message>
        <source>所选来源的分段：</source>
        <translation>Segments of the selected source:</translation>
    </message>
    <message>
        <source>从当前位置起分段</source>
        <translation>Add at current time</translation>
    </message>
    <message>
        <source>起点设为当前位置</source>
        <translation>Move to current time</translation>
    </message>
    <message>
        <source>移除分段</source>
        <translation>Remove segment</translation>
    </message>
    <message>
        <source>双击偏移或分段可直接输入；分段写作“12:00 −85”，多个用分号隔开，也可在下方逐条编辑</source>
        <translation>Double-click an offset or the segments to type them; write a segment as “12:00 −85”, several separated by semicolons, or edit them one by one below</translation>
    </message>
</context>
<context>
    <name>EpisodeLoader</name>
    <message>
        <source>弹幕加载失败：%1</source>
        <translation>Danmaku could not be loaded: %1</translation>
    </message>
    <message>
        <source>本地弹幕文件中没有弹幕</source>
        <translation>The local danmaku file holds no danmaku</translation>
    </message>
</context>
<context>
    <name>FileHashCache</name>
    <message>
        <source>写入的文件哈希无法读回：%1</source>
        <translation>The file hash written cannot be read back: %1</translation>
    </message>
    <message>
        <source>文件哈希含有控制字符，不能保存</source>
        <translation>The file hash holds a control character and cannot be saved</translation>
    </message>
    <message>
        <source>无法写入资料库 %1</source>
        <translation>Cannot write to the library %1</translation>
    </message>
</context>
<context>
    <name>FolderReader</name>
    <message>
        <source>文件夹不存在</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <source>不是文件夹</source>
        <translation>Not a folder</translation>
    </message>
    <message>
        <source>没有读取权限</source>
        <translation>No permission to read it</translation>
    </message>
    <message>
        <source>无法读取文件夹“%1”：%2</source>
        <translation>Cannot read the folder “%1”: %2</translation>
    </message>
</context>
<context>
    <name>GlobalSettingViewController</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>不缓存</source>
        <translation>No caching</translation>
    </message>
    <message>
        <source>未指定</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>快速匹配弹幕</source>
        <translation>Fast danmaku matching</translation>
    </message>
    <message>
        <source>自动加载本地弹幕</source>
        <translation>Load local danmaku automatically</translation>
    </message>
    <message>
        <source>关闭则手动关联</source>
        <translation>When off, choose the episode yourself</translation>
    </message>
    <message>
        <source>弹幕缓存时间</source>
        <translation>Danmaku cache time</translation>
    </message>
    <message>
        <source>字幕加载顺序</source>
        <translation>Subtitle order</translation>
    </message>
    <message>
        <source>请求域名</source>
        <translation>Service address</translation>
    </message>
    <message>
        <source>0则不缓存</source>
        <translation>0 means no caching</translation>
    </message>
    <message>
        <source>例：</source>
        <translation>For example: </translation>
    </message>
    <message numerus="yes">
        <source>%n天</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message>
        <source>弹幕加载完成后再播放</source>
        <translation>Wait for danmaku before playing</translation>
    </message>
    <message>
        <source>关闭则先播放，弹幕随后加入</source>
        <translation>When off, the video starts at once</translation>
    </message>
</context>
<context>
    <name>GotoLastWatchPointView</name>
    <message>
        <source>跳转</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>上次观看时间：</source>
        <translation>Last watched at: </translation>
    </message>
</context>
<context>
    <name>ItemSources</name>
    <message>
        <source>剧集 %1</source>
        <translation>Episode %1</translation>
    </message>
    <message>
        <source>已添加弹幕来源：%1</source>
        <translation>Danmaku source added: %1</translation>
    </message>
</context>
<context>
    <name>LibraryItemDelegate</name>
    <message>
        <source>已看完</source>
        <translation>Watched</translation>
    </message>
    <message>
        <source>（另一版本）</source>
        <translation> (another release)</translation>
    </message>
</context>
<context>
    <name>LibraryModel</name>
    <message>
        <source>继续观看</source>
        <translation>Continue Watching</translation>
    </message>
    <message numerus="yes">
        <source>%n 集</source>
        <translation>
            <numerusform>%n episode</numerusform>
            <numerusform>%n episodes</numerusform>
        </translation>
    </message>
    <message>
        <source>未匹配 · %1</source>
        <translation>Unmatched · %1</translation>
    </message>
    <message>
        <source>TV动画</source>
        <translation>TV series</translation>
    </message>
    <message>
        <source>TV特别篇</source>
        <translation>TV special</translation>
    </message>
    <message>
        <source>OVA</source>
        <translation>OVA</translation>
    </message>
    <message>
        <source>剧场版</source>
        <translation>Movie</translation>
    </message>
    <message>
        <source>音乐视频</source>
        <translation>Music video</translation>
    </message>
    <message>
        <source>网络放送</source>
        <translation>Web series</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>电影</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>电视剧</source>
        <translation>TV drama</translation>
    </message>
</context>
<context>
    <name>LibraryScanner</name>
    <message>
        <source>媒体库文件夹不存在或未挂载：%1</source>
        <translation>The library folder is missing or not mounted: %1</translation>
    </message>
    <message>
        <source>无法读取媒体库文件夹：%1</source>
        <translation>Cannot read the library folder: %1</translation>
    </message>
</context>
<context>
    <name>LibraryView</name>
    <message>
        <source>媒体库</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>Add Folder…</translation>
    </message>
    <message>
        <source>重新扫描</source>
        <translation>Rescan</translation>
    </message>
    <message>
        <source>返回播放</source>
        <translation>Back to Player</translation>
    </message>
    <message>
        <source>继续观看</source>
        <translation>Continue Watching</translation>
    </message>
    <message>
        <source>媒体库还是空的。
添加一个存放动画的文件夹，或者把视频拖进窗口直接播放。</source>
        <translation>The library is empty.
Add a folder that holds your anime, or drop a video on the window to play it.</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>标记为未看</source>
        <translation>Mark as Unwatched</translation>
    </message>
    <message>
        <source>标记为已看完</source>
        <translation>Mark as Watched</translation>
    </message>
    <message>
        <source>全部标记为已看完</source>
        <translation>Mark All as Watched</translation>
    </message>
    <message>
        <source>从媒体库移除</source>
        <translation>Remove from Library</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open Containing Folder</translation>
    </message>
    <message>
        <source>正在扫描媒体库…</source>
        <translation>Scanning the library…</translation>
    </message>
    <message numerus="yes">
        <source>%n 个视频</source>
        <translation>
            <numerusform>%n video</numerusform>
            <numerusform>%n videos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>恢复移除的 %n 个视频</source>
        <translation>
            <numerusform>Bring Back %n Removed Video</numerusform>
            <numerusform>Bring Back %n Removed Videos</numerusform>
        </translation>
    </message>
    <message>
        <source>修正匹配…</source>
        <translation>Fix Match…</translation>
    </message>
    <message>
        <source>重新匹配整个系列…</source>
        <translation>Re-match the Whole Series…</translation>
    </message>
    <message>
        <source>重新匹配整个文件夹</source>
        <translation>Re-match the Whole Folder</translation>
    </message>
</context>
<context>
    <name>LoadingProgressHud</name>
    <message>
        <source>即将开始播放</source>
        <translation>Starting playback</translation>
    </message>
    <message>
        <source>解析视频中...</source>
        <translation>Reading the video...</translation>
    </message>
    <message>
        <source>加载弹幕中...</source>
        <translation>Loading danmaku...</translation>
    </message>
</context>
<context>
    <name>LocalError</name>
    <message>
        <source>文件类型错误</source>
        <translation>Wrong file type</translation>
    </message>
    <message>
        <source>选择文件失败</source>
        <translation>The files could not be chosen</translation>
    </message>
</context>
<context>
    <name>LocalPath</name>
    <message>
        <source>%1…（共 %2 个字符）</source>
        <translation>%1… (%2 characters)</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>最近打开</source>
        <translation>Open Recent</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>弹幕</source>
        <translation>Danmaku</translation>
    </message>
    <message>
        <source>视图</source>
        <translation>View</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>关于 %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>没有最近打开的文件</source>
        <translation>No Recent Files</translation>
    </message>
    <message>
        <source>清除最近打开</source>
        <translation>Clear Recent Files</translation>
    </message>
    <message>
        <source>%1 %2（构建 %3）</source>
        <translation>%1 %2 (build %3)</translation>
    </message>
    <message>
        <source>在本地动画视频上同步显示弹幕的播放器。
播放由 libVLC 完成，界面由 Qt 构建。</source>
        <translation>A player that shows danmaku in step with locally stored anime episodes.
Playback by libVLC, interface by Qt.</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>MatchsViewController</name>
    <message>
        <source>弹幕匹配结果</source>
        <translation>Danmaku matches</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>搜索更多弹幕</source>
        <translation>Search for more danmaku</translation>
    </message>
    <message>
        <source>直接播放</source>
        <translation>Play now</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>没有找到匹配的剧集</source>
        <translation>No matching episode found</translation>
    </message>
    <message>
        <source>可以点“搜索更多弹幕”换一个标题搜索，或者点“直接播放”先看视频。</source>
        <translation>Try “Search for more danmaku” with another title, or “Play now” to watch without danmaku.</translation>
    </message>
    <message>
        <source>没有拿到匹配结果</source>
        <translation>Could not get the matches</translation>
    </message>
    <message>
        <source>刷新失败：%1</source>
        <translation>Refresh failed: %1</translation>
    </message>
</context>
<context>
    <name>MediaPlayer</name>
    <message>
        <source>未知名称</source>
        <translation>Unknown name</translation>
    </message>
</context>
<context>
    <name>MediaSettingViewController</name>
    <message>
        <source>防挡字幕</source>
        <translation>Keep the subtitle band clear</translation>
    </message>
    <message>
        <source>字幕轨道</source>
        <translation>Subtitle track</translation>
    </message>
    <message>
        <source>音频轨道</source>
        <translation>Audio track</translation>
    </message>
    <message>
        <source>播放速度</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>播放模式</source>
        <translation>Play mode</translation>
    </message>
    <message>
        <source>加载本地字幕...</source>
        <translation>Load local subtitles...</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>MissingDanmakuIndicator</name>
    <message>
        <source>无弹幕</source>
        <translation>No danmaku</translation>
    </message>
    <message>
        <source>正在重试…</source>
        <translation>Retrying…</translation>
    </message>
    <message>
        <source>设置地址</source>
        <translation>Set address</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>打开偏好设置，填写弹幕服务的地址</source>
        <translation>Open Preferences to enter the danmaku service address</translation>
    </message>
    <message>
        <source>再向弹幕服务请求这一集的弹幕</source>
        <translation>Ask the danmaku service for this episode’s danmaku again</translation>
    </message>
</context>
<context>
    <name>NetworkError</name>
    <message>
        <source>数据格式错误</source>
        <translation>The data has the wrong format</translation>
    </message>
    <message>
        <source>网络请求失败：%1</source>
        <translation>The network request failed: %1</translation>
    </message>
    <message>
        <source>没有 HTTP 状态</source>
        <translation>no HTTP status</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>网络请求失败：无法连接到服务器 %1（%2）</source>
        <translation>Network request failed: cannot connect to the server %1 (%2)</translation>
    </message>
    <message>
        <source>网络请求失败：服务器 %1 没有答完就断开了连接</source>
        <translation>Network request failed: the server %1 closed the connection before answering in full</translation>
    </message>
    <message>
        <source>网络请求超时：服务器没有在 %1 秒内答完</source>
        <translation>Network request timed out: the server did not answer within %1 seconds</translation>
    </message>
    <message>
        <source>网络请求超时：服务器 %1 秒没有传来任何数据</source>
        <translation>Network request timed out: the server sent nothing for %1 seconds</translation>
    </message>
    <message>
        <source>网络请求失败：服务器返回了 %1，应答是空的</source>
        <translation>Network request failed: the server returned %1 with an empty answer</translation>
    </message>
    <message>
        <source>数据解析失败：服务器的应答（%1）不是弹幕服务的数据（%2，第 %3 字节）</source>
        <translation>Could not read the answer: the server&apos;s answer (%1) is not danmaku service data (%2, at byte %3)</translation>
    </message>
    <message>
        <source>连接被拒绝</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>找不到这个主机</source>
        <translation>host not found</translation>
    </message>
    <message>
        <source>服务器的应答（HTTP %1）不是一个 JSON 对象</source>
        <translation>the server&apos;s answer (HTTP %1) is not a JSON object</translation>
    </message>
    <message>
        <source>还没有设置弹幕服务的地址（偏好设置里的“请求域名”）</source>
        <translation>No danmaku service address is set yet (“Service address” in Preferences)</translation>
    </message>
    <message>
        <source>网络请求失败：服务器返回了 %1</source>
        <translation>The request failed: the server answered %1</translation>
    </message>
</context>
<context>
    <name>NowPlaying</name>
    <message>
        <source>弹幕服务：%1（%2），%3 条</source>
        <translation>Danmaku service: %1 (%2), %3 comments</translation>
    </message>
    <message>
        <source>本地弹幕文件：%1，%2 条</source>
        <translation>Local danmaku file: %1, %2 comments</translation>
    </message>
    <message>
        <source>当前没有弹幕</source>
        <translation>No danmaku now</translation>
    </message>
</context>
<context>
    <name>PasswordVault</name>
    <message>
        <source>系统钥匙串不可用（%1），密码不会被保存，每次打开都需要输入。</source>
        <translation>The system keyring is not available (%1). The password is not saved and will be asked for each time.</translation>
    </message>
    <message>
        <source>没有可用的系统钥匙串，密码不会被保存，每次打开都需要输入。</source>
        <translation>No system keyring is available. The password is not saved and will be asked for each time.</translation>
    </message>
</context>
<context>
    <name>PathAccess</name>
    <message>
        <source>无法读取“%1”：%2</source>
        <translation>Cannot read &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>无法读取“%1”：名称中含有空字符</source>
        <translation>Cannot read &quot;%1&quot;: the name holds a NUL character</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>是文件夹</source>
        <translation>is a folder</translation>
    </message>
</context>
<context>
    <name>PlaybackSession</name>
    <message>
        <source>无法播放 %1</source>
        <translation>Cannot play %1</translation>
    </message>
    <message>
        <source>播放速度 %1×</source>
        <translation>Speed %1×</translation>
    </message>
    <message>
        <source>弹幕已显示</source>
        <translation>Danmaku shown</translation>
    </message>
    <message>
        <source>弹幕已隐藏</source>
        <translation>Danmaku hidden</translation>
    </message>
    <message>
        <source>弹幕偏移 %1 秒</source>
        <translation>Danmaku offset %1 s</translation>
    </message>
</context>
<context>
    <name>PlayerAction</name>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>打开…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>打开网络位置…</source>
        <translation>Open Network Location…</translation>
    </message>
    <message>
        <source>偏好设置</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>播放/暂停</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>快进 %1 秒</source>
        <translation>Forward %1 s</translation>
    </message>
    <message>
        <source>快退 %1 秒</source>
        <translation>Back %1 s</translation>
    </message>
    <message>
        <source>增大音量</source>
        <translation>Volume Up</translation>
    </message>
    <message>
        <source>减小音量</source>
        <translation>Volume Down</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>加快播放速度</source>
        <translation>Faster</translation>
    </message>
    <message>
        <source>减慢播放速度</source>
        <translation>Slower</translation>
    </message>
    <message>
        <source>恢复正常速度</source>
        <translation>Normal Speed</translation>
    </message>
    <message>
        <source>选集…</source>
        <translation>Episodes…</translation>
    </message>
    <message>
        <source>视频设置…</source>
        <translation>Video Settings…</translation>
    </message>
    <message>
        <source>显示弹幕</source>
        <translation>Show Danmaku</translation>
    </message>
    <message>
        <source>弹幕偏移 -%1 秒</source>
        <translation>Danmaku Offset −%1 s</translation>
    </message>
    <message>
        <source>弹幕偏移 +%1 秒</source>
        <translation>Danmaku Offset +%1 s</translation>
    </message>
    <message>
        <source>弹幕设置…</source>
        <translation>Danmaku Settings…</translation>
    </message>
    <message>
        <source>屏蔽设置…</source>
        <translation>Block List…</translation>
    </message>
    <message>
        <source>重新匹配弹幕</source>
        <translation>Match Danmaku Again</translation>
    </message>
    <message>
        <source>加载本地弹幕…</source>
        <translation>Load Local Danmaku…</translation>
    </message>
    <message>
        <source>弹幕来源…</source>
        <translation>Danmaku Sources…</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>退出全屏</source>
        <translation>Leave Full Screen</translation>
    </message>
    <message>
        <source>截图</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>截图（含弹幕）</source>
        <translation>Screenshot with Danmaku</translation>
    </message>
    <message>
        <source>媒体库</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>按键列表</source>
        <translation>List of Keys</translation>
    </message>
    <message>
        <source>快捷键…</source>
        <translation>Shortcuts…</translation>
    </message>
</context>
<context>
    <name>PlayerActionGroup</name>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>弹幕</source>
        <translation>Danmaku</translation>
    </message>
    <message>
        <source>视图</source>
        <translation>View</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>PlayerListViewController</name>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>重新匹配弹幕</source>
        <translation>Match Danmaku Again</translation>
    </message>
</context>
<context>
    <name>PlayerMode</name>
    <message>
        <source>自动播放（不循环）</source>
        <translation>Play on (no repeat)</translation>
    </message>
    <message>
        <source>视频洗脑循环</source>
        <translation>Repeat this video</translation>
    </message>
    <message>
        <source>重复整个列表</source>
        <translation>Repeat the whole list</translation>
    </message>
</context>
<context>
    <name>PlayerUIBottomView</name>
    <message>
        <source>选集</source>
        <translation>Episodes</translation>
    </message>
    <message>
        <source>视频设置</source>
        <translation>Video settings</translation>
    </message>
    <message>
        <source>弹幕设置</source>
        <translation>Danmaku settings</translation>
    </message>
    <message>
        <source>弹</source>
        <translation>DM</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>显示或隐藏弹幕</source>
        <translation>Show or hide the danmaku</translation>
    </message>
</context>
<context>
    <name>PlayerUIView</name>
    <message>
        <source>打开…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>或把视频拖到这里</source>
        <translation>or drop videos here</translation>
    </message>
</context>
<context>
    <name>PlayerViewController</name>
    <message>
        <source>加载弹幕中...</source>
        <translation>Loading danmaku...</translation>
    </message>
    <message>
        <source>加载本地弹幕成功！</source>
        <translation>Local danmaku loaded!</translation>
    </message>
    <message>
        <source>加载本地字幕成功！</source>
        <translation>Local subtitles loaded!</translation>
    </message>
    <message>
        <source>音量 %1%</source>
        <translation>Volume %1%</translation>
    </message>
    <message>
        <source>正在读取文件夹…</source>
        <translation>Reading the folder…</translation>
    </message>
    <message>
        <source>截图已保存到 %1</source>
        <translation>Screenshot saved to %1</translation>
    </message>
    <message>
        <source>鼠标</source>
        <translation>Mouse</translation>
    </message>
    <message>
        <source>双击画面</source>
        <translation>Double-click the picture</translation>
    </message>
    <message>
        <source>拖入文件或文件夹</source>
        <translation>Drop files or folders</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>不是有限的数</source>
        <translation> is not a finite number</translation>
    </message>
    <message>
        <source>超出范围（%1 至 %2）</source>
        <translation> is out of range (%1 to %2)</translation>
    </message>
    <message>
        <source>不是整数</source>
        <translation> is not a whole number</translation>
    </message>
    <message>
        <source>不是 http 或 https 地址（例：%1）</source>
        <translation> is not an http or https address (e.g. %1)</translation>
    </message>
    <message>
        <source>缺少主机名（例：%1）</source>
        <translation> has no host name (e.g. %1)</translation>
    </message>
    <message>
        <source>含有无效的字符（单独的代理项）</source>
        <translation> holds an invalid character (a lone surrogate)</translation>
    </message>
    <message>
        <source>不是绝对路径</source>
        <translation> is not an absolute path</translation>
    </message>
    <message>
        <source>不是 JSON 对象</source>
        <translation>not a JSON object</translation>
    </message>
</context>
<context>
    <name>PrefsCommand</name>
    <message>
        <source>不是 true 或 false</source>
        <translation> is not true or false</translation>
    </message>
    <message>
        <source>不是整数</source>
        <translation> is not a whole number</translation>
    </message>
    <message>
        <source>超出范围（-2147483648 至 2147483647）</source>
        <translation> is out of range (-2147483648 to 2147483647)</translation>
    </message>
    <message>
        <source>不是有效的小数</source>
        <translation> is not a valid decimal number</translation>
    </message>
    <message>
        <source>不是 0、1、2 或播放模式名称（notRepeat、repeatCurrentItem、repeatAllItem）</source>
        <translation> is not 0, 1, 2 or a play mode name (notRepeat, repeatCurrentItem, repeatAllItem)</translation>
    </message>
    <message>
        <source>不是由字符串组成的 JSON 数组</source>
        <translation> is not a JSON array of strings</translation>
    </message>
    <message>
        <source>用法见 tovalu-prefs --help</source>
        <translation>See tovalu-prefs --help for the usage</translation>
    </message>
    <message>
        <source>未知的命令：%1</source>
        <translation>unknown command: %1</translation>
    </message>
    <message>
        <source>%1 缺少参数</source>
        <translation>%1 lacks an argument</translation>
    </message>
    <message>
        <source>多余的参数：%1</source>
        <translation>extra arguments: %1</translation>
    </message>
    <message>
        <source>未知的设置项：%1</source>
        <translation>unknown setting: %1</translation>
    </message>
    <message>
        <source>无法写入设置存储</source>
        <translation>cannot write to the settings store</translation>
    </message>
    <message>
        <source>超出范围（%1 至 %2）</source>
        <translation> is out of range (%1 to %2)</translation>
    </message>
    <message>
        <source>第 %1 项%2</source>
        <translation>item %1%2</translation>
    </message>
    <message>
        <source>用法：
  tovalu-prefs list               列出全部设置，每行 key&lt;TAB&gt;value（未保存的显示默认值）
  tovalu-prefs get KEY            只显示一项设置的值
  tovalu-prefs set KEY VALUE      保存一项设置
  tovalu-prefs unset KEY          删除保存的值，恢复默认值
  tovalu-prefs --help             显示本说明

VALUE 的写法：布尔值为 true 或 false；整数与小数为十进制（例如 7、12.5）；
playerMode 为 0、1、2 或 notRepeat、repeatCurrentItem、repeatAllItem；
subtitleLoadOrder 为由字符串组成的 JSON 数组，例如 [&quot;简体&quot;,&quot;繁体&quot;]，
未设置时显示为空行。
danmakuBlockList 为由屏蔽规则组成的 JSON 数组，例如 [&quot;剧透&quot;,&quot;/^2{3,}$/&quot;,&quot;user:abc&quot;]：
普通文字（不区分大小写与全角半角）、/正则表达式/ 或 user:用户 ID；无效的规则不会保存。
libraryFolders 为媒体库文件夹的绝对路径或网络共享地址（webdav://、webdavs://、smb://，
不含密码）组成的 JSON 数组，例如 [&quot;/home/me/Anime&quot;,&quot;smb://me@nas/anime/&quot;]。
shortcuts 为改过的快捷键，按操作记下，例如 {&quot;next&quot;:[&quot;Ctrl+Right&quot;,&quot;MouseForward&quot;]}。
host 为带主机名的 http 或 https 地址。数值设置只接受括号中的范围。

KEY：</source>
        <translation>Usage:
  tovalu-prefs list               lists every setting, one key&lt;TAB&gt;value a line (defaults for those not saved)
  tovalu-prefs get KEY            shows the value of one setting
  tovalu-prefs set KEY VALUE      saves one setting
  tovalu-prefs unset KEY          removes the saved value, back to the default
  tovalu-prefs --help             shows this text

How to write VALUE: booleans are true or false; whole and decimal numbers are decimal (e.g. 7, 12.5);
playerMode is 0, 1, 2 or notRepeat, repeatCurrentItem, repeatAllItem;
subtitleLoadOrder is a JSON array of strings, e.g. [&quot;Simplified&quot;,&quot;Traditional&quot;],
shown as an empty line when not set.
danmakuBlockList is a JSON array of block rules, e.g. [&quot;spoiler&quot;,&quot;/^2{3,}$/&quot;,&quot;user:abc&quot;]:
plain text (letter case and full or half width ignored), /regular expression/ or user:user ID; invalid rules are not saved.
libraryFolders is a JSON array of the media library&apos;s folders as absolute paths or network share addresses
(webdav://, webdavs://, smb://, without a password), e.g. [&quot;/home/me/Anime&quot;,&quot;smb://me@nas/anime/&quot;].
shortcuts holds the changed shortcuts by action, e.g. {&quot;next&quot;:[&quot;Ctrl+Right&quot;,&quot;MouseForward&quot;]}.
host is an http or https address with a host name. Numbers take only the range in brackets.

KEY: </translation>
    </message>
</context>
<context>
    <name>QNetworkReply</name>
    <message>
        <source>Protocol &quot;%1&quot; is unknown</source>
        <translation>Protocol &quot;%1&quot; is unknown</translation>
    </message>
</context>
<context>
    <name>RematchDialog</name>
    <message>
        <source>修正匹配</source>
        <translation>Fix Match</translation>
    </message>
    <message>
        <source>重新匹配整个文件夹</source>
        <translation>Re-match the Whole Folder</translation>
    </message>
    <message>
        <source>搜索这个视频所属的动画，选择它是哪一集。</source>
        <translation>Search for the anime this video belongs to and choose which episode it is.</translation>
    </message>
    <message>
        <source>搜索这些视频所属的动画，选择其中任意一集：各个视频按集数对应。</source>
        <translation>Search for the anime these videos belong to and choose any of its episodes: each video is mapped by its episode number.</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>剧集</source>
        <translation>Episode</translation>
    </message>
    <message>
        <source>重新匹配</source>
        <translation>Re-match</translation>
    </message>
    <message>
        <source>返回搜索</source>
        <translation>Back to Search</translation>
    </message>
    <message>
        <source>保持不变</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>「%1」：%2 个视频中的 %3 个按集数对应如下，确认后保存。</source>
        <translation>“%1”: %3 of %2 videos map by episode number as below; they are saved once you confirm.</translation>
    </message>
    <message>
        <source>「%1」中没有和这些视频集数相同的剧集。</source>
        <translation>“%1” has no episodes with these videos’ numbers.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ResponseError</name>
    <message>
        <source>弹幕服务拒绝了请求（错误码 %1）</source>
        <translation>The danmaku service refused the request (error code %1)</translation>
    </message>
</context>
<context>
    <name>ScreenshotTaker</name>
    <message>
        <source>截图失败：没有可截取的画面</source>
        <translation>Screenshot failed: there is no picture to capture</translation>
    </message>
    <message>
        <source>截图失败：无法创建文件夹 %1</source>
        <translation>Screenshot failed: cannot create the folder %1</translation>
    </message>
    <message>
        <source>截图失败：无法在 %1 保存文件（%2）</source>
        <translation>Screenshot failed: cannot save the file in %1 (%2)</translation>
    </message>
</context>
<context>
    <name>SearchViewController</name>
    <message>
        <source>搜索结果</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>输入动画名称，按回车搜索</source>
        <translation>Type an anime title and press Return to search</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>搜索失败</source>
        <translation>Search failed</translation>
    </message>
    <message>
        <source>搜索失败：%1</source>
        <translation>Search failed: %1</translation>
    </message>
    <message>
        <source>没有找到匹配的剧集</source>
        <translation>No matching episode found</translation>
    </message>
    <message>
        <source>换一个标题试试：正式名称、简称、原名或其中的几个字。</source>
        <translation>Try another title: the full name, a short name, the original name, or a few words of it.</translation>
    </message>
</context>
<context>
    <name>SeriesGrouping</name>
    <message>
        <source> 第 %1 季</source>
        <translation> Season %1</translation>
    </message>
    <message>
        <source> 第 %1 部分</source>
        <translation> Part %1</translation>
    </message>
    <message>
        <source>特别篇 %1</source>
        <translation>Special %1</translation>
    </message>
    <message>
        <source>特别篇</source>
        <translation>Special</translation>
    </message>
    <message>
        <source>第 %1 话</source>
        <translation>Episode %1</translation>
    </message>
</context>
<context>
    <name>ShareBrowserDialog</name>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>上一级</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>打开网络位置</source>
        <translation>Open Network Location</translation>
    </message>
    <message>
        <source>例如 https://nas.local/dav/</source>
        <translation>e.g. https://nas.local/dav/</translation>
    </message>
    <message>
        <source>已保存或不需要时留空</source>
        <translation>Leave empty if saved or not needed</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>请输入以 http://、https:// 或 smb:// 开头的网络位置地址</source>
        <translation>Enter a network location starting with http://, https:// or smb://</translation>
    </message>
    <message>
        <source>正在连接…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>正在读取…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>这个文件夹是空的</source>
        <translation>This folder is empty</translation>
    </message>
    <message>
        <source>添加到媒体库</source>
        <translation>Add to Library</translation>
    </message>
    <message>
        <source>已将“%1”添加到媒体库</source>
        <translation>Added “%1” to the library</translation>
    </message>
</context>
<context>
    <name>ShareError</name>
    <message>
        <source>无法连接到“%1”：%2</source>
        <translation>Cannot connect to “%1”: %2</translation>
    </message>
    <message>
        <source>“%1”需要登录，请输入用户名和密码</source>
        <translation>“%1” needs a login: enter a user and password</translation>
    </message>
    <message>
        <source>“%1”拒绝了用户名或密码</source>
        <translation>“%1” refused the user or password</translation>
    </message>
    <message>
        <source>“%1”的证书不受信任：%2</source>
        <translation>The certificate of “%1” is not trusted: %2</translation>
    </message>
    <message>
        <source>“%1”不存在</source>
        <translation>“%1” does not exist</translation>
    </message>
    <message>
        <source>服务器拒绝了对“%1”的请求：%2</source>
        <translation>The server refused the request for “%1”: %2</translation>
    </message>
    <message>
        <source>无法读取“%1”的目录：服务器的回答无法识别</source>
        <translation>Cannot list “%1”: the server&apos;s answer cannot be read</translation>
    </message>
    <message>
        <source>“%1”在读取时被改动了</source>
        <translation>“%1” changed while it was being read</translation>
    </message>
    <message>
        <source>服务器没有回应</source>
        <translation>The server does not answer</translation>
    </message>
    <message>
        <source>无法打开“%1”：SMB 客户端库 libsmbclient 无法载入，请安装后重试（%2）</source>
        <translation>Cannot open “%1”: the SMB client library libsmbclient could not be loaded; install it and try again (%2)</translation>
    </message>
</context>
<context>
    <name>ShareLoginDialog</name>
    <message>
        <source>登录网络位置</source>
        <translation>Log In to Network Location</translation>
    </message>
    <message>
        <source>密码不正确，请再输入一次“%1”的密码：</source>
        <translation>The password was wrong. Enter the password for “%1” again:</translation>
    </message>
    <message>
        <source>请输入“%1”的密码：</source>
        <translation>Enter the password for “%1”:</translation>
    </message>
</context>
<context>
    <name>ShortcutModel</name>
    <message>
        <source>与“%1”冲突</source>
        <translation>Also bound to “%1”</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>备用快捷键</source>
        <translation>Alternative</translation>
    </message>
</context>
<context>
    <name>ShortcutsViewController</name>
    <message>
        <source>快捷键</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>录制</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore Default</translation>
    </message>
    <message>
        <source>全部恢复默认</source>
        <translation>Restore All Defaults</translation>
    </message>
    <message>
        <source>“%1”已用于“%2”。替换后，“%2”不再使用它。</source>
        <translation>“%1” is bound to “%2”. Replace it, and “%2” no longer uses it.</translation>
    </message>
    <message>
        <source>红色的快捷键同时用于几个操作，只有排在前面的操作会响应：请修改其中一个。</source>
        <translation>A shortcut in red is bound to several actions; only the first of them runs: change one of them.</translation>
    </message>
    <message>
        <source>选择一格后按“录制”（或双击它），再按下新的快捷键。</source>
        <translation>Choose a cell and press “Record” (or double-click it), then press the new shortcut.</translation>
    </message>
</context>
<context>
    <name>SubtitleManager</name>
    <message>
        <source>无法读取字幕文件“%1”：%2</source>
        <translation>Cannot read the subtitle file “%1”: %2</translation>
    </message>
</context>
<context>
    <name>SubtitleOrderViewController</name>
    <message>
        <source>添加字幕关键字</source>
        <translation>Add a subtitle keyword</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>播放器会优先选择关键字靠前的字幕加载</source>
        <translation>The player prefers the subtitles whose keyword comes first</translation>
    </message>
    <message>
        <source>如：简中</source>
        <translation>e.g. English</translation>
    </message>
    <message>
        <source>播放器会优先选择关键字靠前的字幕加载。拖动一行可调整顺序。</source>
        <translation>The player prefers subtitles whose keyword stands higher in the list. Drag a row to move it.</translation>
    </message>
    <message>
        <source>添加…</source>
        <translation>Add…</translation>
    </message>
    <message>
        <source>字幕加载顺序</source>
        <translation>Subtitle Order</translation>
    </message>
</context>
<context>
    <name>TextFieldAlert</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
