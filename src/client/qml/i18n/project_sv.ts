<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE" sourcelanguage="en">
<context>
    <name>AccountSettingsView</name>
    <message>
        <source>Acknowledgements</source>
        <translation>Erkännanden</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Integritetspolicy</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation>Användarvillkor</translation>
    </message>
    <message>
        <source>Username: %1 </source>
        <translation>Användarnamn: %1</translation>
    </message>
    <message>
        <source>Subscription: Unknown</source>
        <translation>Abonnemang: okänt</translation>
    </message>
    <message>
        <source>Subscription: %1 days</source>
        <translation>Abonnemang: %1 dagar</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>Inget aktivt abonnemang</translation>
    </message>
    <message>
        <source>Buy subscription</source>
        <translation>Köp abonnemang</translation>
    </message>
    <message>
        <source>Log out</source>
        <translation>Logga ut</translation>
    </message>
    <message>
        <source>Clean logs</source>
        <translation>Rensa loggar</translation>
    </message>
    <message>
        <source>Transparency policy</source>
        <translation>Transparenspolicy</translation>
    </message>
</context>
<context>
    <name>AutoClosePopup</name>
    <message>
        <source>Awesome!</source>
        <translation>Toppen!</translation>
    </message>
</context>
<context>
    <name>ConnectionParametersSettingsMainView</name>
    <message>
        <source>Add DNS server</source>
        <translation>Lägg till en DNS-server</translation>
    </message>
    <message>
        <source>MTU default</source>
        <translation>Standard-MTU</translation>
    </message>
    <message>
        <source>MTU value</source>
        <translation>MTU-värde</translation>
    </message>
</context>
<context>
    <name>ConnectionSettingsView</name>
    <message>
        <source>Connect using TCP 443</source>
        <translation>Anslut via TCP 443</translation>
    </message>
    <message>
        <source>Activate compression</source>
        <translation>Aktivera komprimering</translation>
    </message>
    <message>
        <source>Use recommended encryption suite</source>
        <translation>Använd rekommenderad krypteringssvit</translation>
    </message>
    <message>
        <source>Use strongest encryption</source>
        <translation>Använd starkaste kryptering</translation>
    </message>
</context>
<context>
    <name>ContextMenu</name>
    <message>
        <source>Cut</source>
        <translation>Klipp ut</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopiera</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Klistra in</translation>
    </message>
</context>
<context>
    <name>DNSPopup</name>
    <message>
        <source>Add custom DNS server</source>
        <translation>Lägg till en egen DNS-server</translation>
    </message>
    <message>
        <source>DNS server IPv4 or IPv6</source>
        <translation>Ange en DNS-server (IPv4 eller IPv6)</translation>
    </message>
    <message>
        <source>Edit custom DNS server</source>
        <translation>Redigera anpassad DNS-server</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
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
        <translation>Frånkopplad</translation>
    </message>
    <message>
        <source>Testing</source>
        <translation>Testar</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiverad</translation>
    </message>
    <message>
        <source>Unprotected!</source>
        <translation>Oskyddad!</translation>
    </message>
</context>
<context>
    <name>ExitPopup</name>
    <message>
        <source>Do you really want to exit QARN?</source>
        <translation>Vill du verkligen avsluta QARN?</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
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
        <translation>Frånkopplad</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Ansluten</translation>
    </message>
    <message>
        <source>Killswitch</source>
        <translation>Killswitch</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Inaktiverad</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiverad</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Misslyckades</translation>
    </message>
    <message>
        <source>Extension</source>
        <translation>Tillägg</translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation>Inte installerat</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Installerat</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Activate IPv6</source>
        <translation>Aktivera IPv6</translation>
    </message>
    <message>
        <source>Launch QARN client on boot</source>
        <translation>Starta QARN-klienten vid systemstart</translation>
    </message>
    <message>
        <source>Connect to QARN when client starts</source>
        <translation>Anslut till QARN när klienten startar</translation>
    </message>
    <message>
        <source>Display verbose message upon connection</source>
        <translation>Visa utförligt meddelande vid anslutning</translation>
    </message>
    <message>
        <source>Minimize to system tray</source>
        <translation>Minimera till systemfältet</translation>
    </message>
    <message>
        <source>Start minimized</source>
        <translation>Starta minimerad</translation>
    </message>
    <message>
        <source>Enable notifications</source>
        <translation>Aktivera aviseringar</translation>
    </message>
    <message>
        <source>Receive beta updates</source>
        <translation>Ta emot betauppdateringar</translation>
    </message>
    <message>
        <source>Dark mode</source>
        <translation>Mörkt läge</translation>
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
        <translation>Anslut</translation>
    </message>
</context>
<context>
    <name>LoginBody</name>
    <message>
        <source>Username is required.</source>
        <translation>Användarnamn krävs.</translation>
    </message>
    <message>
        <source>The password field is required.</source>
        <translation>Lösenordsfältet måste fyllas i.</translation>
    </message>
    <message>
        <source>Incorrect user credentials.</source>
        <translation>Felaktiga inloggningsuppgifter.</translation>
    </message>
    <message>
        <source>No internet connection detected. QARN will automatically try again when it detects an internet connection.</source>
        <translation>Ingen internetanslutning hittades. QARN försöker igen automatiskt när en internetanslutning upptäcks.</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Logga in</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Användarnamn</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Lösenord</translation>
    </message>
    <message>
        <source>Verifying...</source>
        <translation>Verifierar...</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Logga in</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Återställ lösenord</translation>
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
        <translation>Visa loggar</translation>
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
        <translation>Kopplar från...</translation>
    </message>
    <message>
        <source>Reconnecting...</source>
        <translation>Återansluter...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Ansluter...</translation>
    </message>
    <message>
        <source>Authorizing...</source>
        <translation>Auktoriserar...</translation>
    </message>
    <message>
        <source>Getting configuration...</source>
        <translation>Hämtar konfiguration...</translation>
    </message>
    <message>
        <source>Assigning IP address...</source>
        <translation>Tilldelar IP-adress...</translation>
    </message>
    <message>
        <source>This is taking longer than usual</source>
        <translation>Det här tar längre tid än vanligt</translation>
    </message>
    <message>
        <source>Cancel connection attempt</source>
        <translation>Avbryt anslutningsförsöket</translation>
    </message>
    <message>
        <source>Connection attempt aborted</source>
        <translation>Anslutningsförsöket avbröts</translation>
    </message>
    <message>
        <source>The connection was automatically aborted because it took longer than 50 seconds. We recommend sending the logs to QARN for analysis.</source>
        <translation>Anslutningen avbröts automatiskt eftersom den tog längre tid än 50 sekunder. Vi rekommenderar att du skickar loggarna till QARN för analys.</translation>
    </message>
    <message>
        <source>Send to QARN</source>
        <translation>Skicka till QARN</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>Gå tillbaka</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Visa loggar</translation>
    </message>
</context>
<context>
    <name>ProtocolSettingsListView</name>
    <message>
        <source>Connect using WireGuard</source>
        <translation>Anslut med WireGuard</translation>
    </message>
    <message>
        <source>Connect using OpenVPN</source>
        <translation>Anslut med OpenVPN</translation>
    </message>
</context>
<context>
    <name>QARNWebSocket</name>
    <message>
        <source>Server error: %1</source>
        <translation>Serverfel: %1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>%1 %2% load</source>
        <translation>%1 %2% belastning</translation>
    </message>
    <message>
        <source>%1 OFFLINE</source>
        <translation>%1 FRÅNKOPPLAD</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fönster</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimera</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Stäng</translation>
    </message>
    <message>
        <source>Internal error: can&apos;t parse &apos;%1&apos; line</source>
        <translation>Internt fel: kan inte tolka raden &apos;%1&apos;</translation>
    </message>
    <message>
        <source>No errors</source>
        <translation>Inga fel</translation>
    </message>
    <message>
        <source>Error unknown</source>
        <translation>Okänt fel</translation>
    </message>
    <message>
        <source>day(s)</source>
        <translation>dag(ar)</translation>
    </message>
</context>
<context>
    <name>QarnComboBox</name>
    <message>
        <source>Choose the best server automatically</source>
        <translation>Bästa servern automatiskt</translation>
    </message>
    <message>
        <source>Choose the best server in %1</source>
        <translation>Bästa servern i %1</translation>
    </message>
    <message>
        <source>Choose the best entry server automatically</source>
        <translation>Bästa ingångsservern automatiskt</translation>
    </message>
    <message>
        <source>Choose the best exit server automatically</source>
        <translation>Bästa utgångsservern automatiskt</translation>
    </message>
    <message>
        <source>Choose the best entry server in %1</source>
        <translation>Bästa ingångsservern i %1</translation>
    </message>
    <message>
        <source>Choose the best exit server in %1</source>
        <translation>Bästa utgångsservern i %1</translation>
    </message>
    <message>
        <source>Choose server manually</source>
        <translation>Välj server manuellt</translation>
    </message>
    <message>
        <source>Choose entry server manually</source>
        <translation>Välj ingångsserver manuellt</translation>
    </message>
    <message>
        <source>Choose exit server manually</source>
        <translation>Välj utgångsserver manuellt</translation>
    </message>
</context>
<context>
    <name>QarnEventsListener</name>
    <message>
        <source>Event listener server error: %1</source>
        <translation>Fel i händelsemottagarens server: %1</translation>
    </message>
</context>
<context>
    <name>Qarnet::AddonListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Uppdaterar...</translation>
    </message>
</context>
<context>
    <name>Qarnet::Application</name>
    <message>
        <source>Enjoy your privacy! You are now browsing the internet completely anonymously.</source>
        <translation>Njut av din integritet! Du surfar nu säkert på internet.</translation>
    </message>
    <message>
        <source>Reconnected to QARN after keys regeneration!</source>
        <translation>Återansluten till QARN efter att WireGuard-nycklarna genererats om.</translation>
    </message>
    <message>
        <source>You’ve disconnected from QARN!</source>
        <translation>Du har kopplat från QARN!</translation>
    </message>
    <message>
        <source>You are no longer protected by QARN. We recommend you connect again.</source>
        <translation>Du skyddas inte längre av QARN. Vi rekommenderar att du ansluter igen.</translation>
    </message>
    <message>
        <source>You are connected to QARN!</source>
        <translation>Du är ansluten till QARN!</translation>
    </message>
    <message>
        <source>Killswitch activated!</source>
        <translation>Killswitch aktiverad!</translation>
    </message>
    <message>
        <source>You’ve lost the connection to QARN. Internet access has been temporarily disabled to prevent exposure.</source>
        <translation>Du har förlorat anslutningen till QARN. Internetåtkomsten har tillfälligt stängts av för att du inte ska exponeras.</translation>
    </message>
</context>
<context>
    <name>Qarnet::DataCenterListModel</name>
    <message>
        <source>Updating...</source>
        <translation>Uppdaterar...</translation>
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
        <translation>Sverige</translation>
    </message>
</context>
<context>
    <name>Qarnet::Qarn::QarnProcess</name>
    <message>
        <source>Too many key generations. Key regeneration will be available in 20 minutes.</source>
        <translation>För många nyckelgenereringar. Vänta 20 minuter innan du försöker igen.</translation>
    </message>
    <message>
        <source>You cannot have more than %1 public keys. &lt;br&gt;Check </source>
        <translation>Du har nått gränsen på %1 WireGuard-nycklar. Ta bort nycklar som du inte längre använder och kontrollera sedan igen. &lt;br&gt;Hantera dina nycklar på </translation>
    </message>
    <message>
        <source>QARN keys control page</source>
        <translation>sidan för QARN-nycklar</translation>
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
        <translation>/sv/faq/klient/forklaring-killswitch</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-prevent-dns-leaks</source>
        <translation>/sv/faq/klient/forklaring-forhindra-dns-lackor</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-connect-to-qarn-when-client-starts</source>
        <translation>/sv/faq/klient/forklaring-anslut-till-qarn-nar-klienten-startar</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-display-verbose-message-upon-connection</source>
        <translation>/sv/faq/klient/forklaring-visa-utforligt-meddelande-vid-anslutning</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-minimize-to-system-tray</source>
        <translation>/sv/faq/klient/forklaring-minimera-till-systemfaltet</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-start-minimized</source>
        <translation>/sv/faq/klient/forklaring-starta-minimerad</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-tcp-443</source>
        <translation>/sv/faq/klient/anslut-med-tcp-443</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-ipv6</source>
        <translation>/sv/faq/klient/forklaring-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-launch-on-startup</source>
        <translation>/sv/faq/klient/forklaring-starta-vid-systemstart</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-notifications</source>
        <translation>/sv/faq/klient/forklaring-aktivera-aviseringar</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-beta-updates</source>
        <translation>/sv/faq/klient/forklaring-ta-emot-betauppdateringar</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-compression</source>
        <translation>/sv/faq/klient/forklaring-komprimering</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-enable-high-resolution-support</source>
        <translation>/sv/faq/klient/forklaring-aktivera-stod-for-hog-upplosning</translation>
    </message>
    <message>
        <source>/en/account/forgot</source>
        <translation>/sv/account/forgot</translation>
    </message>
    <message>
        <source>/en/pricing</source>
        <translation>/sv/pricing</translation>
    </message>
    <message>
        <source>/en/faq/functionality/how-do-i-disable-ipv6</source>
        <translation>/sv/faq/funktioner/hur-inaktiverar-jag-ipv6</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-strongest-encryption</source>
        <translation>/sv/faq/klient/forklaring-anvand-starkaste-krypteringen</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-use-recommended-encryption</source>
        <translation>/sv/faq/klient/forklaring-anvand-rekommenderad-krypteringssvit</translation>
    </message>
    <message>
        <source>/en/faq/client/explanation-attach-logs-and-diagnostic-data</source>
        <translation>/sv/faq/klient/forklaring-bifoga-loggar-och-diagnostikdata</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-wireguard</source>
        <translation>/sv/faq/klient/anslut-med-wireguard</translation>
    </message>
    <message>
        <source>/en/faq/client/connect-using-openvpn</source>
        <translation>/sv/faq/klient/anslut-med-openvpn</translation>
    </message>
    <message>
        <source>/en/faq/client/dark-mode</source>
        <translation>/sv/faq/klient/morkt-lage</translation>
    </message>
    <message>
        <source>/en/faq/client/mtu</source>
        <translation>/sv/faq/klient/forklaring-mtu</translation>
    </message>
    <message>
        <source>/en/faq/client/desktop-regenerate-every</source>
        <translation>/sv/faq/klient/dator-generera-om-nycklar</translation>
    </message>
    <message>
        <source>/en/tos</source>
        <translation>/sv/tos</translation>
    </message>
    <message>
        <source>/en/privacypolicy</source>
        <translation>/sv/privacypolicy</translation>
    </message>
    <message>
        <source>/en/transparency</source>
        <translation>/sv/transparency</translation>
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
        <translation>&amp;Koppla från</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>&amp;Anslut</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Visa</translation>
    </message>
    <message>
        <source>&amp;Disable killswitch</source>
        <translation>&amp;Inaktivera killswitch</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Avsluta</translation>
    </message>
</context>
<context>
    <name>Qarnet::UserInfo</name>
    <message>
        <source>No add-on</source>
        <translation>Inget tillägg</translation>
    </message>
    <message>
        <source>Public IPv4</source>
        <translation>Offentlig IPv4</translation>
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
        <translation>Förnya ditt abonnemang</translation>
    </message>
    <message>
        <source>Your subscription for QARN has expired. You will need to renew your subscription on</source>
        <translation>Ditt abonnemang på QARN har gått ut. Du behöver förnya ditt abonnemang på</translation>
    </message>
    <message>
        <source>QARNs website</source>
        <translation>QARN:s webbplats</translation>
    </message>
    <message>
        <source>in order to connect. Click the button below when you&apos;ve renewed the subscription.</source>
        <translation>för att kunna ansluta. Klicka på knappen nedan när du har förnyat abonnemanget.</translation>
    </message>
    <message>
        <source>I&apos;ve renewed my subscription</source>
        <translation>Jag har förnyat mitt abonnemang</translation>
    </message>
</context>
<context>
    <name>ServerSelector</name>
    <message>
        <source>Enter country name or city name...</source>
        <translation>Sök efter land eller region...</translation>
    </message>
    <message>
        <source>Enter country name...</source>
        <translation>Sök efter land...</translation>
    </message>
</context>
<context>
    <name>SettingsBody</name>
    <message>
        <source>Activate killswitch on system boot</source>
        <translation>Killswitch alltid på</translation>
    </message>
    <message>
        <source>Enable killswitch while app is running</source>
        <translation>Aktivera killswitch när du är ansluten</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allmänt</translation>
    </message>
    <message>
        <source>Disable killswitch</source>
        <translation>Inaktivera killswitch</translation>
    </message>
    <message>
        <source>Default QARN DNS</source>
        <translation>Standard-DNS från QARN</translation>
    </message>
    <message>
        <source>Adblock DNS</source>
        <translation>DNS med annonsblockering</translation>
    </message>
    <message>
        <source>Custom DNS</source>
        <translation>Anpassad DNS</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>General</source>
        <translation>Allmänt</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Anslutning</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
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
        <translation>Senaste 60 minuterna</translation>
    </message>
    <message>
        <source>Last 24 hours</source>
        <translation>Senaste 24 timmarna</translation>
    </message>
</context>
<context>
    <name>SupportPage</name>
    <message>
        <source>Subscription: Unknown</source>
        <translation>Abonnemang: okänt</translation>
    </message>
    <message>
        <source>Subscription: %1 days</source>
        <translation>Abonnemang: %1 dagar</translation>
    </message>
    <message>
        <source>No active subscription</source>
        <translation>Inget aktivt abonnemang</translation>
    </message>
    <message>
        <source>Buy subscription</source>
        <translation>Köp abonnemang</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-post</translation>
    </message>
    <message>
        <source>The email field is required.</source>
        <translation>E-postfältet måste fyllas i.</translation>
    </message>
    <message>
        <source>The email field must be a valid email.</source>
        <translation>E-postfältet måste innehålla en giltig e-postadress.</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meddelande</translation>
    </message>
    <message>
        <source>The message field is required.</source>
        <translation>Meddelandefältet måste fyllas i.</translation>
    </message>
    <message>
        <source>The message field must be at least 5 characters.</source>
        <translation>Meddelandet måste vara minst 5 tecken långt.</translation>
    </message>
    <message>
        <source>Attach logs &amp; diagnostic data</source>
        <translation>Bifoga loggar och diagnostikdata</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Skickar</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Skicka meddelande</translation>
    </message>
    <message>
        <source>Error reports cannot be sent from the client while the QARN website is down. Please write to us at %1.</source>
        <translation>Felrapporter kan inte skickas från klienten medan QARN:s webbplats är nere. Skriv till oss på %1.</translation>
    </message>
    <message>
        <source>Show logs</source>
        <translation>Visa loggar</translation>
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
        <translation>Anslutning</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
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
        <translation>Vill du uppdatera till %1 version %2?</translation>
    </message>
    <message>
        <source>BETA</source>
        <translation>BETA</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
    </message>
</context>
<context>
    <name>VotingButton</name>
    <message>
        <source>Good</source>
        <translation>Bra</translation>
    </message>
    <message>
        <source>Bad</source>
        <translation>Dålig</translation>
    </message>
</context>
<context>
    <name>VotingPopup</name>
    <message>
        <source>How was your connection?</source>
        <translation>Hur var din anslutning?</translation>
    </message>
    <message>
        <source>We&apos;re sorry to hear that!</source>
        <translation>Det var tråkigt att höra!</translation>
    </message>
    <message>
        <source>Your feedback is important to us. How can we improve your experience?</source>
        <translation>Din feedback är viktig för oss. Hur kan vi förbättra din upplevelse?</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meddelande</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Skicka meddelande</translation>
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
        <translation>Koppla från</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Återanslut</translation>
    </message>
</context>
<context>
    <name>WireguardSettingsView</name>
    <message>
        <source>minutes</source>
        <translation>minuter</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minut</translation>
    </message>
    <message>
        <source>days</source>
        <translation>dagar</translation>
    </message>
    <message>
        <source>day</source>
        <translation>dag</translation>
    </message>
    <message>
        <source>Regenerate every</source>
        <translation>Generera om var</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Regenerate key</source>
        <translation>Generera ny nyckel</translation>
    </message>
    <message>
        <source>WireGuard details</source>
        <translation>WireGuard-detaljer</translation>
    </message>
    <message>
        <source>Public key: </source>
        <translation>Offentlig nyckel: </translation>
    </message>
    <message>
        <source>Unregistered</source>
        <translation>Oregistrerad</translation>
    </message>
    <message>
        <source>Generated on: </source>
        <translation>Skapad: </translation>
    </message>
    <message>
        <source>Next refresh on: </source>
        <translation>Nästa förnyelse: </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Clean KillSwitch and DnsChecker.</source>
        <translation>Rensa killswitch och DNS-kontroll.</translation>
    </message>
    <message>
        <source>Run WebSocket server.</source>
        <translation>Kör WebSocket-servern.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Kontrollera igen</translation>
    </message>
    <message>
        <source>VPN Info</source>
        <translation>Ta bort nycklar</translation>
    </message>
    <message>
        <source>Connection failed</source>
        <translation>Anslutningen misslyckades</translation>
    </message>
    <message>
        <source>Either your subscription to QARN has expired or our system believes you have %1 connected devices.</source>
        <translation>Antingen har ditt QARN-abonnemang gått ut, eller så tror vårt system att du har %1 anslutna enheter.</translation>
    </message>
    <message>
        <source>The connection to QARN failed. The directory with log files will be opened when you close this prompt. Please send them to our customer support.</source>
        <translation>Anslutningen till QARN misslyckades. Mappen med loggfiler öppnas när du stänger den här rutan. Skicka dem till vår kundtjänst.</translation>
    </message>
    <message>
        <source>Connection broken</source>
        <translation>Anslutningen bröts</translation>
    </message>
    <message>
        <source>The connection to QARN has been interrupted.</source>
        <translation>Anslutningen till QARN har avbrutits.</translation>
    </message>
    <message>
        <source>IPv6 error</source>
        <translation>IPv6-fel</translation>
    </message>
    <message>
        <source>Failed to assign an IPv6 address to you. Enable IPv6 on your computer or disable the assignment on QARN&apos;s website.</source>
        <translation>Det gick inte att tilldela dig en IPv6-adress. Aktivera IPv6 på din dator eller stäng av tilldelningen på QARN:s webbplats.</translation>
    </message>
    <message>
        <source>Read FAQ</source>
        <translation>Läs vanliga frågor</translation>
    </message>
    <message>
        <source>QARN&apos;s service is having problems. The client works with limited functions.</source>
        <translation>QARN:s tjänst har problem. Klienten fungerar med begränsade funktioner.</translation>
    </message>
    <message>
        <source>QARN daemon is not running.</source>
        <translation>QARN-tjänsten körs inte.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Killswitch activated!</source>
        <translation>Killswitch aktiverad!</translation>
    </message>
    <message>
        <source>Your connection to QARN has been lost. Internet access has been disabled to prevent exposure.</source>
        <translation>Din anslutning till QARN har förlorats. Internetåtkomsten har stängts av för att du inte ska exponeras.</translation>
    </message>
    <message>
        <source>Disable killswitch</source>
        <translation>Inaktivera killswitch</translation>
    </message>
    <message>
        <source>Your subscription expires in %1 days. We strongly suggest to renew your subscription now in order to continue being protected behind QARN.</source>
        <translation>Ditt abonnemang går ut om %1 dagar. Vi rekommenderar starkt att du förnyar abonnemanget nu för att fortsätta vara skyddad av QARN.</translation>
    </message>
    <message>
        <source>Your subscription expires soon!</source>
        <translation>Ditt abonnemang går snart ut!</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Senare</translation>
    </message>
    <message>
        <source>Renew on website</source>
        <translation>Förnya på webbplatsen</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Klart!</translation>
    </message>
    <message>
        <source>You have been connected.</source>
        <translation>Du är nu ansluten.</translation>
    </message>
    <message>
        <source>Thank you for your message!</source>
        <translation>Tack för ditt meddelande!</translation>
    </message>
    <message>
        <source>Message wasn&apos;t sent</source>
        <translation>Meddelandet skickades inte</translation>
    </message>
    <message>
        <source>We will get back to you shortly! We usually respond to support requests within 24 hours.</source>
        <translation>Vi hör av oss snart! Vi svarar vanligtvis på supportärenden inom 24 timmar.</translation>
    </message>
    <message>
        <source>Check your Internet connection and try again.</source>
        <translation>Kontrollera din internetanslutning och försök igen.</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Toppen!</translation>
    </message>
    <message>
        <source>This message closes automatically in seven seconds</source>
        <translation>Meddelandet stängs automatiskt om sju sekunder</translation>
    </message>
    <message>
        <source>Use OpenVPN temporarily</source>
        <translation>Använd OpenVPN tillfälligt</translation>
    </message>
</context>
</TS>
