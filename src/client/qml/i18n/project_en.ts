<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>AccountSettingsView</name>
    <message>
        <source>Acknowledgements</source>
        <translation>Acknowledgments</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation>Terms of Service</translation>
    </message>
    <message>
        <source>Username: %1 </source>
        <translation>Username: %1</translation>
    </message>
    <message>
        <source>Subscription: Unknown</source>
        <translation>Subscription: Unknown</translation>
    </message>
    <message>
        <source>Subscription: %1 days</source>
        <translation>Subscription: %1 days</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>No active subscription</translation>
    </message>
    <message>
        <source>Buy subscription</source>
        <translation>Buy subscription</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>Clean logs</source>
        <translation>Clean logs</translation>
    </message>
    <message>
        <source>Transparency policy</source>
        <translation>Transparency policy</translation>
    </message>
</context>
<context>
    <name>AutoClosePopup</name>
    <message>
        <source>Awesome!</source>
        <translation>Awesome!</translation>
    </message>
</context>
<context>
    <name>ConnectionParametersSettingsMainView</name>
    <message>
        <source>Add DNS server</source>
        <translation>Add a DNS server</translation>
    </message>
    <message>
        <source>MTU default</source>
        <translation>Default MTU</translation>
    </message>
    <message>
        <source>MTU value</source>
        <translation>MTU value</translation>
    </message>
</context>
<context>
    <name>ConnectionSettingsView</name>
    <message>
        <source>Connect using TCP 443</source>
        <translation>Connect using TCP 443</translation>
    </message>
    <message>
        <source>Activate compression</source>
        <translation>Activate compression</translation>
    </message>
    <message>
        <source>Use recommended encryption suite</source>
        <translation>Use recommended encryption suite</translation>
    </message>
    <message>
        <source>Use strongest encryption</source>
        <translation>Use strongest encryption</translation>
    </message>
</context>
<context>
    <name>ContextMenu</name>
    <message>
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
</context>
<context>
    <name>DNSPopup</name>
    <message>
        <source>Add custom DNS server</source>
        <translation>Add a custom DNS server</translation>
    </message>
    <message>
        <source>DNS server IPv4 or IPv6</source>
        <translation>Enter an IPv4 or IPv6 DNS server</translation>
    </message>
    <message>
        <source>Edit custom DNS server</source>
        <translation>Edit custom DNS server</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DnsFeature</name>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Testing</source>
        <translation>Testing</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>Unprotected!</source>
        <translation>Unprotected!</translation>
    </message>
</context>
<context>
    <name>ExitPopup</name>
    <message>
        <source>Do you really want to exit QARN?</source>
        <translation>Do you really want to exit QARN?</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FeatureWidget</name>
    <message>
        <source>VPN</source>
        <translation>VPN</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Killswitch</source>
        <translation>Killswitch</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation>Not installed</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installed</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Activate IPv6</source>
        <translation>Activate IPv6</translation>
    </message>
    <message>
        <source>Launch QARN client on boot</source>
        <translation>Launch QARN client on boot</translation>
    </message>
    <message>
        <source>Connect to QARN when client starts</source>
        <translation>Connect to QARN when client starts</translation>
    </message>
    <message>
        <source>Display verbose message upon connection</source>
        <translation>Display verbose message upon connection</translation>
    </message>
    <message>
        <source>Minimize to system tray</source>
        <translation>Minimize to system tray</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Start minimized</translation>
    </message>
    <message>
        <source>Enable notifications</source>
        <translation>Enable notifications</translation>
    </message>
    <message>
        <source>Receive beta updates</source>
        <translation>Receive beta updates</translation>
    </message>
    <message>
        <source>Dark mode</source>
        <translation>Dark mode</translation>
    </message>
</context>
<context>
    <name>LocationSelectionPage</name>
    <message>
        <source>Multihop</source>
        <translation>Multihop</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
</context>
<context>
    <name>LoginBody</name>
    <message>
        <source>Username is required.</source>
        <translation>Username is required.</translation>
    </message>
    <message>
        <source>The password field is required.</source>
        <translation>The password field is required.</translation>
    </message>
    <message>
        <source>Incorrect user credentials.</source>
        <translation>Incorrect user credentials.</translation>
    </message>
    <message>
        <source>No internet connection detected. QARN will automatically try again when it detects an internet connection.</source>
        <translation>No internet connection detected. QARN will automatically try again when it detects an internet connection.</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Verifying...</source>
        <translation>Verifying...</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Show logs</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>QARN</source>
        <translation>QARN</translation>
    </message>
</context>
<context>
    <name>ProcessPage</name>
    <message>
        <source>Disconnecting...</source>
        <translation>Disconnecting...</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Reconnecting...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>Authorizing...</source>
        <translation>Authorizing...</translation>
    </message>
    <message>
        <source>Getting configuration...</source>
        <translation>Getting configuration...</translation>
    </message>
    <message>
        <source>Assigning IP address...</source>
        <translation>Assigning IP address...</translation>
    </message>
    <message>
        <source>This is taking longer than usual</source>
        <translation>This is taking longer than usual</translation>
    </message>
    <message>
        <source>Cancel connection attempt</source>
        <translation>Cancel connection attempt</translation>
    </message>
    <message>
        <source>Connection attempt aborted</source>
        <translation>Connection attempt aborted</translation>
    </message>
    <message>
        <source>The connection was automatically aborted because it took longer than 50 seconds. We recommend sending the logs to QARN for analysis.</source>
        <translation>The connection was automatically aborted because it took longer than 50 seconds. We recommend sending the logs to QARN for analysis.</translation>
    </message>
    <message>
        <source>Send to QARN</source>
        <translation>Send to QARN</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>Go back</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Show logs</translation>
    </message>
</context>
<context>
    <name>ProtocolSettingsListView</name>
    <message>
        <source>Connect using WireGuard</source>
        <translation>Connect using WireGuard</translation>
    </message>
    <message>
        <source>Connect using OpenVPN</source>
        <translation>Connect using OpenVPN</translation>
    </message>
</context>
<context>
    <name>QARNWebSocket</name>
    <message>
        <source>Server error: %1</source>
        <translation>Server error: %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 %2% load</source>
        <translation>%1 %2% load</translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation>%1 OFFLINE</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation>Internal error: can&apos;t parse &apos;%1&apos; line</translation>
    </message>
    <message>
        <source>No errors</source>
        <translation>No errors</translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation>Error unknown</translation>
    </message>
    <message>
        <source>day(s)</source>
        <translation>day(s)</translation>
    </message>
</context>
<context>
    <name>QarnComboBox</name>
    <message>
        <source>Choose the best server automatically</source>
        <translation>Best server automatically</translation>
    </message>
    <message>
        <source>Choose the best server in %1</source>
        <translation>Best server in %1</translation>
    </message>
    <message>
        <source>Choose the best entry server automatically</source>
        <translation>Best entry server automatically</translation>
    </message>
    <message>
        <source>Choose the best exit server automatically</source>
        <translation>Best exit server automatically</translation>
    </message>
    <message>
        <source>Choose the best entry server in %1</source>
        <translation>Best entry server in %1</translation>
    </message>
    <message>
        <source>Choose the best exit server in %1</source>
        <translation>Best exit server in %1</translation>
    </message>
    <message>
        <source>Choose server manually</source>
        <translation>Choose server manually</translation>
    </message>
    <message>
        <source>Choose entry server manually</source>
        <translation>Choose entry server manually</translation>
    </message>
    <message>
        <source>Choose exit server manually</source>
        <translation>Choose exit server manually</translation>
    </message>
</context>
<context>
    <name>QarnEventsListener</name>
    <message>
        <source>Event listener server error: %1</source>
        <translation>Event listener server error: %1</translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Updating...</translation>
    </message>
</context>
<context>
    <name>Qarnet::Application</name>
    <message>
        <source>Enjoy your privacy! You are now browsing the internet completely anonymously.</source>
        <translation>Enjoy your privacy! You are now browsing the internet securely.</translation>
    </message>
    <message>
        <source>Reconnected to QARN after keys regeneration!</source>
        <translation>Reconnected to QARN after WireGuard key regeneration.</translation>
    </message>
    <message>
        <source>You’ve disconnected from QARN!</source>
        <translation>You’ve disconnected from QARN!</translation>
    </message>
    <message>
        <source>You are no longer protected by QARN. We recommend you connect again.</source>
        <translation>You are no longer protected by QARN. We recommend you connect again.</translation>
    </message>
    <message>
        <source>You are connected to QARN!</source>
        <translation>You are connected to QARN!</translation>
    </message>
    <message>
        <source>Killswitch activated!</source>
        <translation>Killswitch activated!</translation>
    </message>
    <message>
        <source>You’ve lost the connection to QARN. Internet access has been temporarily disabled to prevent exposure.</source>
        <translation>You’ve lost the connection to QARN. Internet access has been temporarily disabled to prevent exposure.</translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Updating...</translation>
    </message>
    <message>
        <source>(%1 ms)</source>
        <translation>(%1 ms)</translation>
    </message>
</context>
<context>
    <name>Qarnet::NetworkApi</name>
    <message>
        <source>Sweden</source>
        <translation>Sweden</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation>Too many key regenerations. Please wait 20 minutes until you try again.</translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation>You have reached the limit of %1 WireGuard keys. Remove the keys you no longer use, then check again. &lt;br&gt;Manage your keys on the </translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation>QARN keys control page</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::Statistic</name>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Mbit/s</source>
        <translation>Mbit/s</translation>
    </message>
</context>
<context>
    <name>Qarnet::QmlApp</name>
    <message>
        <source>/en/faq/client/explanation-killswitch</source>
        <translation>/en/faq/client/explanation-killswitch</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation>/en/faq/client/explanation-prevent-dns-leaks</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation>/en/faq/client/explanation-connect-to-qarn-when-client-starts</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation>/en/faq/client/explanation-display-verbose-message-upon-connection</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation>/en/faq/client/explanation-minimize-to-system-tray</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation>/en/faq/client/explanation-start-minimized</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation>/en/faq/client/connect-using-tcp-443</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation>/en/faq/client/explanation-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation>/en/faq/client/explanation-launch-on-startup</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation>/en/faq/client/explanation-enable-notifications</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation>/en/faq/client/explanation-receive-beta-updates</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation>/en/faq/client/explanation-compression</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation>/en/faq/client/explanation-enable-high-resolution-support</translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation>/en/account/forgot</translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation>/en/pricing</translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation>/en/faq/functionality/how-do-i-disable-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation>/en/faq/client/explanation-use-strongest-encryption</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation>/en/faq/client/explanation-use-recommended-encryption-suite</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation>/en/faq/client/explanation-attach-logs-and-diagnostic-data</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation>/en/faq/client/connect-using-wireguard</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation>/en/faq/client/connect-using-openvpn</translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation>/en/faq/client/dark-mode</translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation>/en/faq/client/explanation-mtu</translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation>/en/faq/client/desktop-regenerate-every</translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation>/en/tos</translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation>/en/privacypolicy</translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation>/en/transparency</translation>
    </message>
    <message>
        <source>/acknowledgments/desktop.txt</source>
        <translation>/acknowledgments/desktop.txt</translation>
    </message>
</context>
<context>
    <name>Qarnet::TrayIcon</name>
    <message>
        <source>&amp;Disconnect</source>
        <translation>&amp;Disconnect</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Show</translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation>&amp;Disable killswitch</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation>No add-on</translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation>Public IPv4</translation>
    </message>
    <message>
        <source>Multihop</source>
        <translation>Multihop</translation>
    </message>
</context>
<context>
    <name>RenewSubscriptionPage</name>
    <message>
        <source>Renew your subscription</source>
        <translation>Renew your subscription</translation>
    </message>
    <message>
        <source>Your subscription for QARN has expired. You will need to renew your subscription on</source>
        <translation>Your subscription for QARN has expired. You will need to renew your subscription on</translation>
    </message>
    <message>
        <source>QARNs website</source>
        <translation>QARNs website</translation>
    </message>
    <message>
        <source>in order to connect. Click the button below when you&apos;ve renewed the subscription.</source>
        <translation>in order to connect. Click the button below when you&apos;ve renewed the subscription.</translation>
    </message>
    <message>
        <source>I&apos;ve renewed my subscription</source>
        <translation>I&apos;ve renewed my subscription</translation>
    </message>
</context>
<context>
    <name>ServerSelector</name>
    <message>
        <source>Enter country name or city name...</source>
        <translation>Search for country or region...</translation>
    </message>
    <message>
        <source>Enter country name...</source>
        <translation>Search for country...</translation>
    </message>
</context>
<context>
    <name>SettingsBody</name>
    <message>
        <source>Activate killswitch on system boot</source>
        <translation>Always-on killswitch</translation>
    </message>
    <message>
        <source>Enable killswitch while app is running</source>
        <translation>Activate killswitch while connected</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Disable killswitch</source>
        <translation>Disable killswitch</translation>
    </message>
    <message>
        <source>Default QARN DNS</source>
        <translation>Default QARN DNS</translation>
    </message>
    <message>
        <source>Adblock DNS</source>
        <translation>Adblock DNS</translation>
    </message>
    <message>
        <source>Custom DNS</source>
        <translation>Custom DNS</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
</context>
<context>
    <name>SpeedText</name>
    <message>
        <source>Kb/s</source>
        <translation>Kb/s</translation>
    </message>
    <message>
        <source>Mb/s</source>
        <translation>Mb/s</translation>
    </message>
    <message>
        <source>Gb/s</source>
        <translation>Gb/s</translation>
    </message>
</context>
<context>
    <name>StatisticsDataRow</name>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
</context>
<context>
    <name>StatisticsPage</name>
    <message>
        <source>Last 60 minutes</source>
        <translation>Last 60 minutes</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>Last 24 hours</translation>
    </message>
</context>
<context>
    <name>SupportPage</name>
    <message>
        <source>Subscription: Unknown</source>
        <translation>Subscription: Unknown</translation>
    </message>
    <message>
        <source>Subscription: %1 days</source>
        <translation>Subscription: %1 days</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>No active subscription</translation>
    </message>
    <message>
        <source>Buy subscription</source>
        <translation>Buy subscription</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>The email field is required.</source>
        <translation>The email field is required.</translation>
    </message>
    <message>
        <source>The email field must be a valid email.</source>
        <translation>The email field must be a valid email.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>The message field is required.</source>
        <translation>The message field is required.</translation>
    </message>
    <message>
        <source>The message field must be at least 5 characters.</source>
        <translation>The message field must be at least 5 characters.</translation>
    </message>
    <message>
        <source>Attach logs &amp; diagnostic data</source>
        <translation>Attach logs &amp; diagnostic data</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Send message</translation>
    </message>
    <message>
        <source>Error reports cannot be sent from the client while the QARN website is down. Please write to us at %1.</source>
        <translation>Error reports cannot be sent from the client while the QARN website is down. Please write to us at %1.</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Show logs</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>TabWidget</name>
    <message>
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
</context>
<context>
    <name>UpdatePopup</name>
    <message>
        <source>Do you want to update to %1 version %2 ?</source>
        <translation>Do you want to update to %1 version %2 ?</translation>
    </message>
    <message>
        <source>BETA</source>
        <translation>BETA</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>VotingButton</name>
    <message>
        <source>Good</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Bad</source>
        <translation>Bad</translation>
    </message>
</context>
<context>
    <name>VotingPopup</name>
    <message>
        <source>How was your connection?</source>
        <translation>How was your connection?</translation>
    </message>
    <message>
        <source>We&apos;re sorry to hear that!</source>
        <translation>We&apos;re sorry to hear that!</translation>
    </message>
    <message>
        <source>Your feedback is important to us. How can we improve your experience?</source>
        <translation>Your feedback is important to us. How can we improve your experience?</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Send message</translation>
    </message>
</context>
<context>
    <name>VpnPage</name>
    <message>
        <source>from</source>
        <translation type="vanished">via</translation>
    </message>
    <message>
        <source>via</source>
        <translation>via</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
</context>
<context>
    <name>WireguardSettingsView</name>
    <message>
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minute</translation>
    </message>
    <message>
        <source>days</source>
        <translation>days</translation>
    </message>
    <message>
        <source>day</source>
        <translation>day</translation>
    </message>
    <message>
        <source>Regenerate every</source>
        <translation>Regenerate every</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Regenerate key</source>
        <translation>Regenerate key</translation>
    </message>
    <message>
        <source>WireGuard details</source>
        <translation>WireGuard details</translation>
    </message>
    <message>
        <source>Public key: </source>
        <translation>Public key: </translation>
    </message>
    <message>
        <source>Unregistered</source>
        <translation>Unregistered</translation>
    </message>
    <message>
        <source>Generated on: </source>
        <translation>Generated on: </translation>
    </message>
    <message>
        <source>Next refresh on: </source>
        <translation>Next refresh on: </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Clean KillSwitch and DnsChecker.</source>
        <translation>Clean KillSwitch and DnsChecker.</translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation>Run WebSocket server.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>VPN Info</source>
        <translation>Remove keys</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>Either your subscription to QARN has expired or our system believes you have %1 connected devices.</source>
        <translation>Either your subscription to QARN has expired or our system believes you have %1 connected devices.</translation>
    </message>
    <message>
        <source>The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support.</source>
        <translation>The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support.</translation>
    </message>
    <message>
        <source>Connection broken</source>
        <translation>Connection broken</translation>
    </message>
    <message>
        <source>The connection to QARN has been interrupted.</source>
        <translation>The connection to QARN has been interrupted.</translation>
    </message>
    <message>
        <source>IPv6 error</source>
        <translation>IPv6 error</translation>
    </message>
    <message>
        <source>Failed to assign an IPv6 address to you. Enable IPv6 on your computer or disable the assignment on QARN&apos;s website.</source>
        <translation>Failed to assign an IPv6 address to you. Enable IPv6 on your computer or disable the assignment on QARN&apos;s website.</translation>
    </message>
    <message>
        <source>Read FAQ</source>
        <translation>Read FAQ</translation>
    </message>
    <message>
        <source>QARN&apos;s service is having problems. The client works with limited functions.</source>
        <translation>QARN&apos;s service is having problems. The client works with limited functions.</translation>
    </message>
    <message>
        <source>QARN daemon is not running.</source>
        <translation>QARN daemon is not running.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Killswitch activated!</source>
        <translation>Killswitch activated!</translation>
    </message>
    <message>
        <source>Your connection to QARN has been lost. Internet access has been disabled to prevent exposure.</source>
        <translation>Your connection to QARN has been lost. Internet access has been disabled to prevent exposure.</translation>
    </message>
    <message>
        <source>Disable killswitch</source>
        <translation>Disable killswitch</translation>
    </message>
    <message>
        <source>Your subscription expires in %1 days. We strongly suggest to renew your subscription now in order to continue being protected behind QARN.</source>
        <translation>Your subscription expires in %1 days. We strongly suggest to renew your subscription now in order to continue being protected behind QARN.</translation>
    </message>
    <message>
        <source>Your subscription expires soon!</source>
        <translation>Your subscription expires soon!</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Renew on website</source>
        <translation>Renew on website</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Success!</translation>
    </message>
    <message>
        <source>You have been connected.</source>
        <translation>You have been connected.</translation>
    </message>
    <message>
        <source>Thank you for your message!</source>
        <translation>Thank you for your message!</translation>
    </message>
    <message>
        <source>Message wasn&apos;t sent</source>
        <translation>Message wasn&apos;t sent</translation>
    </message>
    <message>
        <source>We will get back to you shortly! We usually respond to support requests within 24 hours.</source>
        <translation>We will get back to you shortly! We usually respond to support requests within 24 hours.</translation>
    </message>
    <message>
        <source>Check your Internet connection and try again.</source>
        <translation>Check your Internet connection and try again.</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Awesome!</translation>
    </message>
    <message>
        <source>This message closes automatically in seven seconds</source>
        <translation>This message closes automatically in seven seconds</translation>
    </message>
    <message>
        <source>Use OpenVPN temporarily</source>
        <translation>Use OpenVPN temporarily</translation>
    </message>
</context>
</TS>
